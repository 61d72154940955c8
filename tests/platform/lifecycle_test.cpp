// The component lifecycle contract of the engine (see platform/game_object.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace zelvane::platform {
namespace {

// Appends "<name>.<event>" to a shared journal for every lifecycle call.
class Probe : public Component {
public:
    Probe(std::string n, std::vector<std::string>* j) : name(std::move(n)), journal(j) {}
    std::string name;
    // Not owned. Probes write to it even while they are torn down, so the vector must outlive the
    // engine that holds them.
    std::vector<std::string>* journal;
    // Optional hook that lets a test act from inside the update phase; left empty, update only
    // logs.
    std::function<void(Probe&)> onUpdate;

protected:
    void awake() override { log("awake"); }
    void onEnable() override { log("enable"); }
    void start() override { log("start"); }
    void fixedUpdate() override { log("fixed"); }
    void update() override {
        log("update");
        // The hook runs after the log call, so whatever it triggers appears in the journal behind
        // this probe's own "update" entry.
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { log("late"); }
    void onDisable() override { log("disable"); }
    void onDestroy() override { log("destroy"); }

private:
    void log(const char* what) { journal->push_back(name + "." + what); }
};

// Overrides update alone, privately: the frame must still find it.
class PrivateUpdate : public Component {
public:
    explicit PrivateUpdate(std::vector<std::string>* j) : journal(j) {}
    std::vector<std::string>* journal;

private:
    void update() override { journal->push_back("P.update"); }
};

// The frame visits a component in a phase only when its type overrides that call, in any
// access and at any depth of the class tree.
struct Inherits : Component {};
struct PublicLate : Component {
    void lateUpdate() override {}
};
struct ProtectedFixed : Component {
protected:
    void fixedUpdate() override {}
};
// Declares no override of its own; the one it inherits, private in its base, must still count.
struct BelowAPrivateOverride : PrivateUpdate {
    using PrivateUpdate::PrivateUpdate;
};
// These checks run at compile time, so a wrong phase mask stops the build. Inherits overrides
// nothing and gets 0, while Probe, which overrides the fixed, normal and late updates, gets
// PHASE_ALL.
static_assert(Component::phasesOf<Inherits>() == 0);
static_assert(Component::phasesOf<PublicLate>() == PHASE_LATE_UPDATE);
static_assert(Component::phasesOf<ProtectedFixed>() == PHASE_FIXED_UPDATE);
static_assert(Component::phasesOf<BelowAPrivateOverride>() == PHASE_UPDATE);
static_assert(Component::phasesOf<Probe>() == PHASE_ALL);

class Lifecycle : public ::testing::Test {
protected:
    std::vector<std::string> j;  // declared first: the engine's teardown still writes to it
    Engine engine;

    // Registers the builder as scene "S" and loads it at once, so the awake and enable calls are
    // in the journal when this returns. The name stays registered, and a test can load "S" again.
    void load(std::function<void(Engine&, Scene&)> build) {
        engine.registerScene("S", std::move(build));
        engine.loadSceneNow("S");
    }
    // Hands over the journal and leaves it empty, so each expectation covers just what happened
    // since the last take.
    std::vector<std::string> take() { return std::exchange(j, {}); }
    // The journal without fixed steps, for tests about other phases.
    std::vector<std::string> takeNoFixed() {
        std::vector<std::string> out;
        for (auto& s : take())
            if (s.find(".fixed") == std::string::npos) out.push_back(s);
        return out;
    }
};

using Events = std::vector<std::string>;

// The "built-a" entry comes before A.awake, which shows that objects made by a builder wake after
// the whole builder has run. Waking goes parent before child, and awake and enable are paired per
// component.
TEST_F(Lifecycle, SceneLoadWakesAfterBuildingThenStartsBeforeFirstUpdate) {
    load([this](Engine& e, Scene&) {
        auto& a = e.createObject("a");
        a.addComponent<Probe>("A", &j);
        j.push_back("built-a");
        auto& b = e.createObject("b", &a);
        b.addComponent<Probe>("B", &j);
    });
    EXPECT_EQ(take(), (Events{"built-a", "A.awake", "A.enable", "B.awake", "B.enable"}));

    // Each phase goes through all components before the next phase begins, and both starts come
    // ahead of the first fixed step.
    engine.runFrame(0.02f);  // exactly one fixed step
    EXPECT_EQ(take(), (Events{"A.start", "B.start", "A.fixed", "B.fixed", "A.update", "B.update",
                              "A.late", "B.late"}));
    engine.runFrame(0.01f);  // no fixed step due
    EXPECT_EQ(take(), (Events{"A.update", "B.update", "A.late", "B.late"}));
}

// Sixty frames of 1/60 s make one second, which holds 50 steps of 0.02 s. Frame time and step do
// not divide evenly, so the remainder has to carry over from frame to frame; dropping it would
// lose steps.
TEST_F(Lifecycle, FixedUpdateRunsAtFiftyHertz) {
    load([this](Engine& e, Scene&) { e.createObject("a").addComponent<Probe>("A", &j); });
    int fixed = 0;
    for (int i = 0; i < 60; ++i) {
        engine.runFrame(1 / 60.f);
        for (const auto& s : take()) fixed += s == "A.fixed";
    }
    EXPECT_EQ(fixed, 50);
}

// The object is switched off inside the builder, before the waking that follows, so its component
// gets no calls at all until it is first activated.
TEST_F(Lifecycle, InactiveObjectsWakeWhenFirstActivatedAndStopUpdating) {
    Ref<GameObject> child;
    load([&](Engine& e, Scene&) {
        auto& parent = e.createObject("p");
        auto& c = e.createObject("c", &parent);
        c.addComponent<Probe>("C", &j);
        c.setActive(false);
        child = &c;
    });
    engine.runFrame(0.01f);
    EXPECT_EQ(take(), Events{});

    // awake and enable run inside setActive itself, while start waits for the next frame.
    child->setActive(true);
    EXPECT_EQ(take(), (Events{"C.awake", "C.enable"}));
    engine.runFrame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Events{"C.start", "C.update", "C.late"}));

    // Deactivating the parent stops the child too.
    child->parent()->setActive(false);
    EXPECT_EQ(take(), Events{"C.disable"});
    engine.runFrame(0.01f);
    EXPECT_EQ(take(), Events{});
    child->parent()->setActive(true);
    EXPECT_EQ(take(), Events{"C.enable"});  // awake only once
}

// A is disabled after waking but before its first frame, so its start is put off rather than
// skipped: it comes in the first frame that finds A enabled. B has started by then and is not
// started again.
TEST_F(Lifecycle, DisabledComponentGetsNoUpdatesButOthersOnTheObjectDo) {
    Probe* a = nullptr;
    load([&](Engine& e, Scene&) {
        auto& o = e.createObject("o");
        a = &o.addComponent<Probe>("A", &j);
        o.addComponent<Probe>("B", &j);
    });
    take();
    a->setEnabled(false);
    engine.runFrame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Events{"A.disable", "B.start", "B.update", "B.late"}));
    a->setEnabled(true);
    engine.runFrame(0.01f);
    EXPECT_EQ(takeNoFixed(),
              (Events{"A.enable", "A.start", "A.update", "B.update", "A.late", "B.late"}));
}

// Changes the hierarchy from inside A's update in four ways: one object off, one on, one moved
// under another, and one component added. The running phase must cope with all of them.
TEST_F(Lifecycle, ChangesDuringAPhaseShowFromTheNextPhaseInHierarchyOrder) {
    Probe* a = nullptr;
    load([&](Engine& e, Scene&) {
        a = &e.createObject("a").addComponent<Probe>("A", &j);
        e.createObject("b").addComponent<Probe>("B", &j);
        auto& c = e.createObject("c");
        c.addComponent<Probe>("C", &j);
        c.setActive(false);
        auto& d = e.createObject("d");
        d.addComponent<Probe>("D", &j);
        d.addComponent<PrivateUpdate>(&j);
    });
    // This frame starts A, B and D, so that the next one holds no start calls of theirs. C is
    // inactive and stays asleep.
    engine.runFrame(0.01f);
    take();
    Scene& scene = engine.scene();
    a->onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        scene.findRoot("b")->setActive(false);
        scene.findRoot("c")->setActive(true);
        scene.findRoot("d")->setParent(&self.gameObject());
        self.gameObject().addComponent<Probe>("N", &j);
    };
    engine.runFrame(0.01f);
    // This update goes on over the list it began with (B now off, C not in it); lateUpdate
    // sees the new order, and nothing that has not started yet.
    EXPECT_EQ(takeNoFixed(), (Events{"A.update", "B.disable", "C.awake", "C.enable", "N.awake",
                                     "N.enable", "D.update", "P.update", "A.late", "D.late"}));
    // N and C now get their start before the updates. The order follows the new hierarchy: A and N
    // on object a, then its child d, then the root c.
    engine.runFrame(0.01f);
    EXPECT_EQ(takeNoFixed(),
              (Events{"N.start", "C.start", "A.update", "N.update", "D.update", "P.update",
                      "C.update", "A.late", "N.late", "D.late", "C.late"}));
    // d itself was never switched off; its state in the hierarchy follows its new parent a.
    EXPECT_TRUE(scene.findRoot("a")->findDescendant("d")->activeInHierarchy());
    scene.findRoot("a")->setActive(false);
    EXPECT_FALSE(scene.findRoot("a")->findDescendant("d")->activeInHierarchy());
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameDestroyImmediateDoesNot) {
    Ref<GameObject> a, b;
    load([&](Engine& e, Scene&) {
        a = &e.createObject("a");
        // The destroy call is made from the object's own update, so removing it on the spot would
        // pull the component away while its code is running.
        a->addComponent<Probe>("A", &j).onUpdate = [&](Probe& self) {
            self.engine().destroy(self.gameObject());
        };
        b = &e.createObject("b");
        b->addComponent<Probe>("B", &j);
    });
    engine.runFrame(0.01f);
    take();
    // A destroyed itself during update: it still got its lateUpdate this frame.
    EXPECT_FALSE(a);
    engine.runFrame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Events{"B.update", "B.late"}));

    // Called between frames, this runs disable and then destroy before it returns, and the Ref
    // reads false straight after.
    engine.destroyImmediate(*b);
    EXPECT_FALSE(b);
    EXPECT_EQ(take(), (Events{"B.disable", "B.destroy"}));
}

TEST_F(Lifecycle, DeferredDestroyKeepsTheObjectUntilTheFrameEnds) {
    static std::vector<std::string> seen;
    // The vector is static and outlives the test body, so it must be emptied in case the test runs
    // again in the same process.
    seen.clear();
    Ref<GameObject> a;
    load([&](Engine& e, Scene&) {
        a = &e.createObject("a");
        a->addComponent<Probe>("A", &j);
        // The watcher is created after a and updates after it. In frame 1 it still sees a alive
        // and asks for its destruction; by frame 2 the Ref has turned false and it records "gone".
        e.createObject("watcher").addComponent<Probe>("W", &j).onUpdate = [&](Probe&) {
            seen.push_back(a ? "alive" : "gone");
            if (a) engine.destroy(*a);
        };
    });
    engine.runFrame(0.01f);
    engine.runFrame(0.01f);
    EXPECT_EQ(seen, (std::vector<std::string>{"alive", "gone"}));
    EXPECT_EQ(engine.scene().findRoot("a"), nullptr);
}

// A asks for the new scene during its update, yet B still updates and both late updates run.
// Teardown then goes in reverse order, B before A, with disable and destroy together for each. N
// wakes in the same frame but does not start in it.
TEST_F(Lifecycle, RequestedSceneLoadHappensAtTheEndOfTheFrame) {
    engine.registerScene(
        "Next", [this](Engine& e, Scene&) { e.createObject("n").addComponent<Probe>("N", &j); });
    load([this](Engine& e, Scene&) {
        e.createObject("a").addComponent<Probe>("A", &j).onUpdate = [](Probe& self) {
            self.engine().loadScene("Next");
        };
        e.createObject("b").addComponent<Probe>("B", &j);
    });
    take();
    // 0.01 s is less than one fixed step, so the plain journal can be compared without filtering.
    engine.runFrame(0.01f);
    EXPECT_EQ(take(),
              (Events{"A.start", "B.start", "A.update", "B.update", "A.late", "B.late", "B.disable",
                      "B.destroy", "A.disable", "A.destroy", "N.awake", "N.enable"}));
    EXPECT_EQ(engine.scene().name(), "Next");
}

// A wrong scene name must not cost the player the current scene: the load is dropped, the error
// log names the scene, and "S" stays in place.
TEST_F(Lifecycle, UnknownSceneIsLoggedAndIgnored) {
    load([](Engine& e, Scene&) { e.createObject("a"); });
    LogCapture logs;
    engine.loadScene("Nowhere");
    engine.runFrame(0.01f);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Nowhere"));
    EXPECT_EQ(engine.scene().name(), "S");
}

// The template's builder fills the copy first, as "built" before Cap.awake shows, and the copy
// wakes before instantiate returns. An unknown template throws, unlike an unknown scene, since
// there is no object to return a reference to.
TEST_F(Lifecycle, InstantiateNamesTheCopyAfterItsTemplateAndWakesIt) {
    engine.registerTemplate("Capsule", [this](GameObject& root) {
        root.setTag("Collectible");
        root.addComponent<Probe>("Cap", &j);
        j.push_back("built");
        root.engine().createObject("glow", &root);
    });
    load([](Engine& e, Scene&) { e.createObject("map"); });
    GameObject& map = *engine.scene().findRoot("map");
    GameObject& copy = engine.instantiate("Capsule", &map);
    EXPECT_EQ(copy.name(), "Capsule");
    EXPECT_EQ(copy.parent(), &map);
    EXPECT_EQ(copy.childCount(), 1u);
    EXPECT_EQ(take(), (Events{"built", "Cap.awake", "Cap.enable"}));
    EXPECT_EQ(engine.scene().findWithTag("Collectible"), &copy);
    EXPECT_THROW(engine.instantiate("Nothing"), std::invalid_argument);
}

// Object b is active itself but sits under an inactive parent, so the search has to look at the
// state in the hierarchy and not just at the object's own flag.
TEST_F(Lifecycle, FindByTagSkipsInactiveObjects) {
    load([](Engine& e, Scene&) {
        auto& a = e.createObject("a");
        a.setTag("Key");
        auto& hidden = e.createObject("parent");
        hidden.setActive(false);
        e.createObject("b", &hidden).setTag("Key");
        e.createObject("c", &a).setTag("Key");
    });
    const auto all = engine.scene().findAllWithTag("Key");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "a");
    EXPECT_EQ(all[1]->name(), "c");
}

// Passing true includes inactive objects. "Off" was added before "On", so it is the first match
// once it counts. getComponent looks at the object alone, hence null for a root whose children
// hold the probes.
TEST_F(Lifecycle, ComponentQueriesWithAndWithoutInactiveObjects) {
    load([this](Engine& e, Scene&) {
        auto& root = e.createObject("root");
        auto& off = e.createObject("off", &root);
        off.addComponent<Probe>("Off", &j);
        off.setActive(false);
        e.createObject("on", &root).addComponent<Probe>("On", &j);
    });
    GameObject& root = *engine.scene().findRoot("root");
    EXPECT_EQ(root.getComponentInChildren<Probe>()->name, "On");
    EXPECT_EQ(root.getComponentInChildren<Probe>(true)->name, "Off");
    EXPECT_EQ(root.getComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root.getComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(root.getComponent<Probe>(), nullptr);
    EXPECT_EQ(engine.scene().findComponents<Probe>(true).size(), 2u);
}

class Counter : public Component {
public:
    int ticks = 0;
    void begin(int frames) {
        // Returning true asks for another step. With frames = 2 the first call gives n = 1 and
        // goes on, and the second gives n = 2 and ends, so ticks rises by 2. The lambda holds a
        // bare this pointer, so the routine must not run once its component is gone; passing *this
        // as owner ties the two together.
        engine().startRoutine(*this, [this, frames, n = 0]() mutable {
            ++ticks;
            return ++n < frames;
        });
    }
};

// begin takes no step itself: ticks is 0 after it and 2 after two frames.
TEST_F(Lifecycle, RoutinesRunFromTheNextFrameAndEndWithTheirOwner) {
    Counter* c = nullptr;
    load([&](Engine& e, Scene&) { c = &e.createObject("a").addComponent<Counter>(); });
    c->begin(100);
    EXPECT_EQ(c->ticks, 0);
    engine.runFrame(0.01f);
    engine.runFrame(0.01f);
    EXPECT_EQ(c->ticks, 2);

    // A disabled component keeps its routines; a deactivated object loses them for good.
    c->setEnabled(false);
    engine.runFrame(0.01f);
    EXPECT_EQ(c->ticks, 3);
    c->gameObject().setActive(false);
    // Switching the object back on does not bring the routine back: ticks stays at 3 and the
    // engine's count is 0.
    c->gameObject().setActive(true);
    engine.runFrame(0.01f);
    EXPECT_EQ(c->ticks, 3);
    EXPECT_EQ(engine.routineCount(), 0u);

    c->begin(2);
    engine.runFrame(0.01f);
    engine.runFrame(0.01f);
    engine.runFrame(0.01f);
    EXPECT_EQ(c->ticks, 5);  // answered false on its second step
}

TEST_F(Lifecycle, ARoutineStartedDuringUpdateTakesItsFirstStepInTheNextFrame) {
    Counter* c = nullptr;
    load([&](Engine& e, Scene&) {
        auto& o = e.createObject("a");
        c = &o.addComponent<Counter>();
        o.addComponent<Probe>("P", &j).onUpdate = [&](Probe&) {
            // The frame check starts the routine just once; without it, each update would add
            // another one.
            if (engine.clock().frameCount() == 1) c->begin(100);
        };
    });
    // The routine begins during frame 1's update and must not step in that frame, so ticks reaches
    // 1 only in frame 2.
    engine.runFrame(0.01f);
    EXPECT_EQ(c->ticks, 0);
    engine.runFrame(0.01f);
    EXPECT_EQ(c->ticks, 1);
}

TEST_F(Lifecycle, DestroyingTheOwnerEndsItsRoutinesSilently) {
    Counter* c = nullptr;
    load([&](Engine& e, Scene&) { c = &e.createObject("a").addComponent<Counter>(); });
    c->begin(100);
    // c is not used after this call, since its component went with the object. What is left to
    // check is the engine's own routine count.
    engine.destroyImmediate(c->gameObject());
    engine.runFrame(0.01f);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Lifecycle, SetParentKeepsWorldPositionAndObjectsSurviveSceneLoadsWhenKept) {
    load([](Engine& e, Scene&) {
        auto& a = e.createObject("a");
        a.transform().localPosition = {2, 3, 0};
        auto& b = e.createObject("b");
        b.transform().localPosition = {5, 5, 0};
    });
    GameObject& a = *engine.scene().findRoot("a");
    GameObject& b = *engine.scene().findRoot("b");
    // The world position is kept by default, so the local one is worked out anew: {5, 5, 0} minus
    // the parent's {2, 3, 0} gives {3, 2, 0}.
    b.setParent(&a);
    EXPECT_EQ(b.transform().localPosition, (Vec3{3, 2, 0}));
    EXPECT_EQ(b.transform().position(), (Vec3{5, 5, 0}));
    // With false the local position is kept instead. b has no parent now, so its local {3, 2, 0}
    // becomes its world position and it jumps from {5, 5, 0}.
    b.setParent(nullptr, false);
    EXPECT_EQ(b.transform().position(), (Vec3{3, 2, 0}));

    // a moves to the persistent scene and outlives the reload. The builder of "S" runs again and
    // makes another a and b, but those belong to the normal scene, so the persistent one holds a
    // single root.
    engine.keepAcrossScenes(a);
    engine.loadSceneNow("S");
    ASSERT_EQ(engine.persistentScene().roots().size(), 1u);
    EXPECT_EQ(engine.persistentScene().roots()[0]->name(), "a");
}

}  // namespace
}  // namespace zelvane::platform
