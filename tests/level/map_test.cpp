// Reading levels off the playing field (fromMap) and laying them onto it (updateMap), with the
// scene's asset provider supplying palette and templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/level/ascii_level.h"
#include "engine/level/asset_provider.h"
#include "engine/level/doc_m_record.h"
#include "engine/level/level_data.h"
#include "engine/level/tile_check.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "tests/level/pictures.h"

namespace zelvane::level {
namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using platform::Matrix4x4;
using platform::Scene;
using platform::SpriteRenderer;
using platform::TileKind;
using platform::TileKindRef;
using platform::Tilemap;
using platform::Vec3;
using platform::Vec3Int;

// Each call makes a new shared object, so two kinds called "floor" are different pointers. The
// tests therefore compare names.
TileKindRef kind(const char* name, bool collider) {
    TileKind k;
    k.name = name;
    k.collider = collider;
    return std::make_shared<const TileKind>(std::move(k));
}

// Unlike white, which the tests expect on untinted sprites, so a sprite that was given the tint
// can be told from one that was not.
const Color START2_TINT{0.2f, 0.9f, 0.7f, 1};

using test::EVERYTHING;
using test::everythingOptions;

// Gives each test an engine with one scene, holding a tilemap and an asset provider. updateMap is
// handed only the level, the tilemap and a matrix; palette and templates reach it through the
// settings the provider publishes, so a test that changes the settings must run a frame before
// laying.
class MapTest : public ::testing::Test {
protected:
    Engine engine;
    // Both pointers are set by the scene callback during SetUp. The engine owns the objects behind
    // them.
    Tilemap* map = nullptr;
    AssetProvider* provider = nullptr;

    void SetUp() override {
        // The published settings are shared by the whole process and outlive an engine, so they
        // are cleared before and after each test.
        AssetProvider::clearShared();
        registerTemplates();
        engine.registerScene("Game", [this](Engine& e, Scene&) {
            map = &e.createObject("map").addComponent<Tilemap>();
            provider = &e.createObject("assets").addComponent<AssetProvider>();
            // Filling the settings after addComponent is early enough: the provider publishes once
            // the scene callback has run, as AssetProviderTest also relies on.
            SceneAssets& s = provider->settings;
            s.palette = {kind("floor", false), kind("wall", true), kind("holo", true),
                         kind("decoration", true), kind("echo", false)};
            s.startTemplate = "Start";
            s.start2Template = "StartB";
            s.endTemplate = "Exit";
            s.collectibleTemplate = "Capsule";
            s.keyTemplate = "Key";
            s.doorTemplate = "DoorGroup";
            s.disassemblerTemplate = "Disassembler";
            s.disassemblerPadTemplate = "Pad";
            s.docMTemplate = "DocM";
            s.start2Color = START2_TINT;
        });
        engine.loadSceneNow("Game");
    }
    void TearDown() override { AssetProvider::clearShared(); }

    void registerTemplates() {
        // The template function runs later, when an object is made, so it keeps its own copy of
        // the tag pointer. The tag has to be a string literal or something else that lives as
        // long.
        auto tagged = [this](const char* name, const char* tag) {
            engine.registerTemplate(name, [tag](GameObject& o) { o.setTag(tag); });
        };
        engine.registerTemplate("Start", [](GameObject& o) {
            // The sprite is here so that a test can see that the first start keeps its colour.
            o.setTag("Start");
            o.addComponent<SpriteRenderer>();
        });
        // The marker's picture sits on a child: the tint goes to the first one found.
        engine.registerTemplate("StartB", [](GameObject& o) {
            // The template carries the plain tag "Start". It is updateMap that turns it into
            // "Start2", and without that the two starts could not be told apart when reading back.
            o.setTag("Start");
            auto& light = o.engine().createObject("light", &o);
            light.addComponent<SpriteRenderer>();
            o.engine().createObject("base", &o).addComponent<SpriteRenderer>();
        });
        tagged("Exit", "End");
        // Templates may come inactive: updateMap activates capsules, keys and doors.
        engine.registerTemplate("Capsule", [](GameObject& o) {
            o.setTag("Collectible");
            o.setActive(false);
        });
        tagged("Key", "Key");
        engine.registerTemplate("DoorGroup", [](GameObject& o) {
            o.setTag("Door");
            o.setActive(false);
            // The order of the children matters: child 0 is placed as the trigger and child 1 as
            // the leaf. The odd starting positions make it visible if either one is not moved.
            o.engine().createObject("trigger", &o).transform().localPosition = {9, 9, 0};
            o.engine().createObject("leaf", &o).transform().localPosition = {8, 8, 0};
        });
        engine.registerTemplate("Disassembler", [](GameObject& o) {
            o.setTag("MolecularDisassembler");
            // Two pads, so that levels with fewer make updateMap remove some and levels with more
            // make it add some.
            o.engine().createObject("pad", &o);
            o.engine().createObject("pad", &o);
        });
        // Its name differs from the template's own "pad" children only by the capital letter,
        // which is how a test recognises an added pad.
        engine.registerTemplate("Pad", [](GameObject&) {});
        engine.registerTemplate("DocM", [](GameObject& o) {
            o.setTag("DocM");
            o.addComponent<DocMRecord>();
        });
    }

    GameObject& mapObject() { return map->gameObject(); }
    // The tags come in child order, which is the order in which updateMap made the objects.
    std::vector<std::string> childTags() {
        std::vector<std::string> tags;
        for (GameObject* c : mapObject().children()) tags.push_back(c->tag());
        return tags;
    }
    GameObject* childTagged(const char* tag) { return mapObject().findChildWithTag(tag); }
    void lay(const LevelData& d, const Matrix4x4& m = Matrix4x4::identity()) {
        LevelData::updateMap(d, *map, m);
    }
};

TEST_F(MapTest, EmptyTilemapGivesAnEmptyGrid) {
    const LevelData d = LevelData::fromMap(*map, "Levels/story/empty.json");
    // Even the depth is 0 here, whereas a grid with a single tile has a depth of 1.
    EXPECT_EQ(d.bounds.size, (Vec3Int{0, 0, 0}));
    EXPECT_TRUE(d.tileTypes.empty());
    EXPECT_TRUE(d.tiles.empty());
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.id, "levels.story.empty");
    // With no Doc M object on the map the route is absent, not empty. Reading a file differs in
    // this: there a missing route becomes an empty one.
    EXPECT_FALSE(d.docM.has_value());
}

TEST_F(MapTest, ErasedCellsLeaveTheShrunkBoundsAndHolesInsideReadAsEmpty) {
    const TileKindRef floor = kind("floor", false);
    const TileKindRef wall = kind("wall", true);
    for (int x = 0; x < 4; ++x) map->setTile({x, 0, 0}, x == 1 ? wall : floor);
    map->setTile({0, 1, 0}, floor);
    map->setTile({3, 0, 0}, nullptr);  // the right column and the top row go with the shrink
    map->setTile({0, 1, 0}, nullptr);
    map->setTile({1, 0, 0}, nullptr);  // a hole inside; its kind is no longer used

    const LevelData d = LevelData::fromMap(*map, "x.json");
    // Only cells 0 and 2 of the bottom row are left, so the grid is 3 x 1 x 1 and the hole at 1
    // reads as -1. The wall was erased with its only cell, so it gets no entry and floor has index
    // 0.
    EXPECT_EQ(d.bounds, (platform::BoundsInt{{0, 0, 0}, {3, 1, 1}}));
    EXPECT_EQ(d.tileTypes, (std::vector<std::string>{"floor"}));
    EXPECT_EQ(d.tiles, (std::vector<std::int32_t>{0, -1, 0}));
    EXPECT_EQ(map->cellBounds(), d.bounds);  // the tilemap's own bounds were shrunk
}

TEST_F(MapTest, LayingThenReadingBackGivesTheSameLevelWithObjectsInStepOrder) {
    const LevelData level = levelFromAscii(EVERYTHING, everythingOptions());
    lay(level);

    // The order is part of the contract and not a detail: other tests find the disassemblers by
    // counting from the end of the children.
    EXPECT_EQ(childTags(),
              (std::vector<std::string>{"DocM", "Start", "Start2", "End", "End2", "Collectible",
                                        "Key", "Door", "Door", "Door", "MolecularDisassembler",
                                        "MolecularDisassembler"}));
    LevelData back = LevelData::fromMap(*map, "Levels/story/02_every07.json");
    EXPECT_EQ(back.bounds, level.bounds);
    EXPECT_EQ(back.tileTypes, level.tileTypes);
    EXPECT_EQ(back.tiles, level.tiles);
    EXPECT_EQ(back.id, "levels.story.02_every07");
    // The designer data is not on the grid: fromMap leaves it unset.
    EXPECT_EQ(back.chapter, "");
    EXPECT_EQ(back.bestScore, 0);
    // Copies over what the map cannot supply, so that the comparison of the whole record then
    // covers positions, doors, pads and the route. The id was already checked above against the
    // path given to fromMap.
    back.chapter = level.chapter;
    back.level = level.level;
    back.bestScore = level.bestScore;
    back.id = level.id;
    EXPECT_EQ(back, level);
    EXPECT_EQ(back.molecularDisassemblers[0].list.size(), 3u);  // one pad beyond the template
}

TEST_F(MapTest, ObjectsGetTheirNamesTagsPartsAndTint) {
    lay(levelFromAscii(EVERYTHING, everythingOptions()));

    GameObject* start2 = childTagged("Start2");
    ASSERT_NE(start2, nullptr);
    // The second start and exit get the name of their template with a 2 added.
    EXPECT_EQ(start2->name(), "StartB2");
    auto sprites = start2->getComponentsInChildren<SpriteRenderer>();
    // Stops the test here if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0]->color, START2_TINT);
    EXPECT_EQ(sprites[1]->color, Color::white());
    EXPECT_EQ(childTagged("End2")->name(), "Exit2");
    EXPECT_EQ(childTagged("End")->name(), "Exit");
    EXPECT_EQ(childTagged("Start")->getComponent<SpriteRenderer>()->color, Color::white());

    GameObject* door = childTagged("Door");
    EXPECT_TRUE(door->activeSelf());
    // The record lists the door before its trigger, but the object has the trigger as its first
    // child. Laying and reading back must both swap them.
    EXPECT_EQ(door->child(0).transform().position(), (Vec3{-1.5f, 6.5f, 0}));  // trigger 't'
    EXPECT_EQ(door->child(1).transform().position(), (Vec3{0.5f, 6.5f, 0}));   // leaf 'T'
    EXPECT_TRUE(childTagged("Collectible")->activeSelf());

    // 'q' has two pads in reading order; 'p' three, the third made from the pad template.
    auto mds = mapObject().children();
    // Disassemblers are laid last, so the final two children are the two groups, in the order of
    // the level's list.
    GameObject* p = mds[mds.size() - 2];
    GameObject* q = mds.back();
    ASSERT_EQ(p->childCount(), 3u);
    EXPECT_EQ(p->child(2).name(), "Pad");
    EXPECT_EQ(p->child(0).transform().position(), (Vec3{2.5f, 5.5f, 0}));
    ASSERT_EQ(q->childCount(), 3u);
    EXPECT_EQ(q->child(0).transform().position(), (Vec3{-1.5f, 3.5f, 0}));
}

TEST_F(MapTest, SurplusTemplatePadsAreRemoved) {
    LevelData d;
    // The template brings two pads. The first group must lose one and the second both, yet the
    // second group itself stays.
    d.molecularDisassemblers = {MDContainer{{{1.5f, 1.5f, 0}}}, MDContainer{}};
    lay(d);
    auto groups = mapObject().children();
    // A start and an exit are made even for a new record whose positions are all zero; only the
    // second start and exit treat zero as absent.
    ASSERT_EQ(groups.size(), 4u);  // start, exit, two groups
    EXPECT_EQ(groups[2]->childCount(), 1u);
    EXPECT_EQ(groups[3]->childCount(), 0u);
    // Reading back keeps the empty group, so the number and order of groups survive.
    EXPECT_EQ(LevelData::fromMap(*map, "x").molecularDisassemblers, d.molecularDisassemblers);
}

TEST_F(MapTest, OnlyExactlyZeroMeansNoSecondStartOrExit) {
    // A second start or exit at exactly (0, 0, 0) cannot be expressed, because that value means
    // there is none. Any one component away from zero is enough, however small, so the test must
    // not use a tolerance.
    struct Case {
        Vec3 start2, end2;
        bool hasStart2, hasEnd2;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, false},
        {{0, 0, 0.0001f}, {0, 0, 0}, true, false},
        {{0, 0, 0}, {0, 0, 0.0001f}, false, true},
        {{-0.0f, 0, 0}, {0.5f, 0, 0}, false, true},  // -0 equals 0
    };
    for (const Case& c : cases) {
        LevelData d;
        d.start2 = c.start2;
        d.end2 = c.end2;
        // Each call replaces the objects of the case before it, so nothing is left over to satisfy
        // the next check.
        lay(d);
        SCOPED_TRACE(::testing::Message() << c.start2.z << " " << c.end2.z);
        EXPECT_EQ(childTagged("Start2") != nullptr, c.hasStart2);
        EXPECT_EQ(childTagged("End2") != nullptr, c.hasEnd2);
        if (c.hasStart2) {
            EXPECT_EQ(childTagged("Start2")->transform().position(), c.start2);
        }
    }
}

TEST_F(MapTest, LayingReplacesThePreviousLevelAtOnce) {
    lay(levelFromAscii(EVERYTHING, everythingOptions()));
    // A child that updateMap did not make. It has to go as well, since laying clears all children
    // of the map; the Ref turns false once the object no longer exists.
    GameObject& stray = engine.createObject("stray", &mapObject());
    platform::Ref<GameObject> strayRef(&stray);

    lay(levelFromAscii({"S.E"}, {}));
    // No frame has ended: the old objects are gone already, not just marked.
    EXPECT_FALSE(strayRef);
    // A level drawn without Doc M has an empty route, hence the DocM object in front.
    EXPECT_EQ(childTags(), (std::vector<std::string>{"DocM", "Start", "End"}));
    EXPECT_EQ(map->tileCount(), 3u);
    EXPECT_FALSE(map->hasTile({-2, 8, 0}));
}

TEST_F(MapTest, DocMObjectCarriesTheRouteOnlyWhenTheLevelHasOne) {
    LevelData none;  // a new record: no route at all
    lay(none);
    EXPECT_EQ(childTagged("DocM"), nullptr);

    LevelData empty;
    empty.docM.emplace();  // a file without Doc M: an empty route still makes the object
    lay(empty);
    // An assertion, because the next line goes through the pointer.
    ASSERT_NE(childTagged("DocM"), nullptr);
    EXPECT_EQ(childTagged("DocM")->getComponent<DocMRecord>()->data, DocMData{});

    const LevelData level = levelFromAscii(EVERYTHING, everythingOptions());
    lay(level);
    EXPECT_EQ(childTagged("DocM")->getComponent<DocMRecord>()->data, *level.docM);
}

TEST_F(MapTest, TheMatrixMapsPositionsCellsAndOrientations) {
    LevelData d = levelFromAscii(
        {"M.", "S#"},
        {.docM = AsciiDocMRoute{{{0, 1, 0}, {1, 1, 0}}, {Orientation::UP, Orientation::NONE}, 0}});
    // A quarter turn about the origin, then 10 cells to the right.
    const Matrix4x4 m = Matrix4x4::translation({10, 0, 0}) * Matrix4x4::rotationZ(90);
    // The matrix product applies the turn first and the shift second. The start at (0.5, 0.5)
    // turns to (-0.5, 0.5) and then moves to (9.5, 0.5).
    lay(d, m);
    EXPECT_EQ(childTagged("Start")->transform().position(), (Vec3{9.5f, 0.5f, 0}));
    const DocMData& route = childTagged("DocM")->getComponent<DocMRecord>()->data;
    EXPECT_EQ(route.path, (std::vector<Vec3>{{8.5f, 0.5f, 0}, {8.5f, 1.5f, 0}}));
    // Facings turn along with the map, so UP becomes LEFT, while NONE has no direction and stays
    // as it is.
    EXPECT_EQ(route.orientations, (std::vector<Orientation>{Orientation::LEFT, Orientation::NONE}));
    // Cell (1, 0) holds the wall; its centre (1.5, 0.5) turns to (9.5, 1.5).
    ASSERT_NE(map->getTile({9, 1, 0}), nullptr);
    // The centre has to be mapped, not the cell's corner: (1, 0) would turn to (0, 1) and land on
    // (10, 1), one cell too far to the right.
    EXPECT_EQ(map->getTile({9, 1, 0})->name, "wall");
    EXPECT_EQ(map->tileCount(), 4u);

    // A pure translation keeps the facings.
    lay(d, Matrix4x4::translation({0, 5, 0}));
    // Compared with the level itself, which the first call left unturned because laying transforms
    // only what it puts on the map.
    EXPECT_EQ(childTagged("DocM")->getComponent<DocMRecord>()->data.orientations,
              d.docM->orientations);
    EXPECT_EQ(map->getTile({1, 5, 0})->name, "wall");
}

TEST_F(MapTest, ABadGridFailsAtTheTileStepWithTheObjectsInPlace) {
    LevelData d = levelFromAscii({"S.E"}, {});
    d.path = "Levels/story/bad.json";
    // The first entry of the type list is used by the tiles, and the palette has no kind of this
    // name.
    d.tileTypes[0] = "lava";
    try {
        lay(d);
        FAIL() << "laid a grid naming an unknown kind";
    } catch (const TileGridError& e) {
        EXPECT_STREQ(e.what(),
                     "Levels/story/bad.json: tileTypes[0] \"lava\" is no tile kind of the palette");
    }
    // Objects are laid before the tiles, so they are already there when the tile step throws. A
    // caller that catches the error has a map with objects and no grid.
    EXPECT_EQ(childTags(), (std::vector<std::string>{"DocM", "Start", "End"}));
    // The grid is checked as a whole before any cell is set, so a bad one does not leave part of
    // itself behind.
    EXPECT_EQ(map->tileCount(), 0u);

    d.tileTypes[0] = "floor";
    // The type is valid again, so the count alone is wrong: three cells and four entries.
    d.tiles.push_back(0);  // one entry more than the bounds hold
    EXPECT_THROW(lay(d), TileGridError);
    EXPECT_EQ(map->tileCount(), 0u);
}

TEST_F(MapTest, UnsuppliedTemplatesAreSkippedSilently) {
    // Clears all template names, then gives back only these. An empty name and a name with no
    // registered template behind it are two different ways of not being supplied, and both are
    // covered here.
    provider->settings = {};
    provider->settings.palette = {kind("floor", false)};
    provider->settings.startTemplate = "Start";
    provider->settings.endTemplate = "NoSuchTemplate";
    // Until a frame has run, updateMap would still see the settings published when the scene was
    // loaded.
    engine.runFrame(1 / 60.f);  // publishes again

    // Has to exist before the level is laid, so that it can pick up any line written during the
    // call.
    platform::LogCapture log;
    lay(levelFromAscii({"S..c..E"}));
    EXPECT_EQ(childTags(), (std::vector<std::string>{"Start"}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(AssetProviderTest, PublishesWhenItWakesAndEveryFrame) {
    AssetProvider::clearShared();
    // After clearing, the shared settings can be read without any provider and simply hold empty
    // values.
    EXPECT_TRUE(AssetProvider::shared().startTemplate.empty());
    Engine engine;
    engine.registerTemplate("Start", [](GameObject&) {});
    AssetProvider* provider = nullptr;
    engine.registerScene("S", [&](Engine& e, Scene&) {
        provider = &e.createObject("assets").addComponent<AssetProvider>();
        provider->settings.startTemplate = "Start";
    });
    engine.loadSceneNow("S");
    EXPECT_EQ(AssetProvider::shared().startTemplate, "Start");

    provider->settings.echoSprites = {platform::Sprite{"portraits/echo_0.svg"}};
    // The change to the provider's own settings becomes visible to others only with the next
    // frame.
    engine.runFrame(1 / 60.f);
    ASSERT_EQ(AssetProvider::shared().echoSprites.size(), 1u);
    EXPECT_EQ(AssetProvider::shared().echoSprites[0].path, "portraits/echo_0.svg");

    // A template counts as supplied only if its name is not empty and is registered with this
    // engine; "Exit" is not.
    EXPECT_TRUE(AssetProvider::supplies(engine, "Start"));
    EXPECT_FALSE(AssetProvider::supplies(engine, ""));
    EXPECT_FALSE(AssetProvider::supplies(engine, "Exit"));
    // This test does not use MapTest and so has no TearDown to clear the shared settings for the
    // tests after it.
    AssetProvider::clearShared();
}

}  // namespace
}  // namespace zelvane::level
