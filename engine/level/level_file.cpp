// Level file reading and writing. Reading goes through nlohmann's SAX interface straight into
// a LevelData (no DOM): levels are mostly long integer lists, and this keeps parsing several
// times faster than building a tree first. The handler is a small stack machine over the
// record's shape; unknown members are skipped by depth counting, so no input recurses.
#include "engine/level/level_file.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/level/doc_m_route.h"
#include "engine/level/tile_check.h"
#include "platform/json_form.h"

namespace zelvane::level {

namespace {

using platform::Vec3;
using platform::Vec3Int;

// No list of a level may be longer than the largest grid has cells.
constexpr std::int64_t MAX_LIST_ENTRIES = MAX_GRID_CELLS;

// What a value in the record must look like.
enum class Shape : std::uint8_t {
    // The order of the values matters: isObject and isList test ranges, so a new shape must go
    // inside its own group, and the lists must stay last.
    Skip,  // an unknown member: any value, ignored
    // scalars
    Int,     // std::int32_t
    Tags,    // DesignTags
    Orient,  // Orientation
    Text,    // std::string
    Float,   // float
    // objects
    Root,       // LevelData
    Bounds,     // BoundsInt
    IntTriple,  // Vec3Int
    Position,   // Vec3
    DoorRec,    // Door
    MDRec,      // MDContainer
    DocMRec,    // DocMData
    // lists
    IntList,       // vector<int32_t>
    TextList,      // vector<string>
    OrientList,    // vector<Orientation>
    PositionList,  // vector<Vec3>
    DoorList,      // vector<Door>
    MDList,        // vector<MDContainer>
};

bool isObject(Shape s) { return s >= Shape::Root && s <= Shape::DocMRec; }
bool isList(Shape s) { return s >= Shape::IntList; }

// The shape each element of a list must have. start_object and integer rely on it to pick the
// vector type they append to.
Shape elementOf(Shape list) {
    switch (list) {
        case Shape::IntList:
            return Shape::Int;
        case Shape::TextList:
            return Shape::Text;
        case Shape::OrientList:
            return Shape::Orient;
        case Shape::PositionList:
            return Shape::Position;
        case Shape::DoorList:
            return Shape::DoorRec;
        case Shape::MDList:
            return Shape::MDRec;
        default:
            return Shape::Skip;
    }
}

// The wording for error messages. Skip needs no text of its own, because callers return before
// reporting an ignored value.
const char* describe(Shape s) {
    switch (s) {
        case Shape::Int:
        case Shape::Tags:
        case Shape::Orient:
            return "an integer";
        case Shape::Text:
            return "a string";
        case Shape::Float:
            return "a number";
        case Shape::IntList:
        case Shape::OrientList:
            return "an array of integers";
        case Shape::TextList:
            return "an array of strings";
        case Shape::PositionList:
            return "an array of positions";
        case Shape::DoorList:
        case Shape::MDList:
            return "an array of objects";
        default:
            return "an object";
    }
}

struct Member {
    std::string_view name;
    Shape shape;
};

// The level's members in file order; the file's names are the field names.
struct RootMember {
    std::string_view name;
    Shape shape;
    // Gives the member's address without its type. The shape beside it decides which type the
    // address is cast back to, so a wrong pairing in the table would write through the wrong type.
    void* (*target)(LevelData&);
};

// clang-format off
#define ZELVANE_LEVEL_MEMBER(field, shape) \
    RootMember{#field, Shape::shape, [](LevelData& d) -> void* { return &d.field; }}
// clang-format on

constexpr RootMember ROOT_MEMBERS[] = {
    ZELVANE_LEVEL_MEMBER(version, Int),
    ZELVANE_LEVEL_MEMBER(chapter, Text),
    ZELVANE_LEVEL_MEMBER(level, Text),
    ZELVANE_LEVEL_MEMBER(bestScore, Int),
    ZELVANE_LEVEL_MEMBER(designTags, Tags),
    ZELVANE_LEVEL_MEMBER(bounds, Bounds),
    ZELVANE_LEVEL_MEMBER(tileTypes, TextList),
    ZELVANE_LEVEL_MEMBER(start, Position),
    ZELVANE_LEVEL_MEMBER(start2, Position),
    ZELVANE_LEVEL_MEMBER(end, Position),
    ZELVANE_LEVEL_MEMBER(end2, Position),
    ZELVANE_LEVEL_MEMBER(tiles, IntList),
    ZELVANE_LEVEL_MEMBER(collectibles, PositionList),
    ZELVANE_LEVEL_MEMBER(keys, PositionList),
    ZELVANE_LEVEL_MEMBER(doors, DoorList),
    ZELVANE_LEVEL_MEMBER(molecularDisassemblers, MDList),
    ZELVANE_LEVEL_MEMBER(docM, DocMRec),  // the optional itself; engaged when the object starts
    ZELVANE_LEVEL_MEMBER(path, Text),
    ZELVANE_LEVEL_MEMBER(id, Text),
};

#undef ZELVANE_LEVEL_MEMBER

// The parser calls one method per JSON event. Each value event asks nextSlot once where the value
// belongs, checks the shape, then stores it or opens a frame. Returning false stops the parse,
// with the reason left in error_. While skipDepth_ is above 0 no frame is touched, so the stack
// still describes the place where the unknown member began.
class LevelSax {
public:
    using Json = nlohmann::json;

    // The record must outlive the handler, since frames point into it. Known nesting goes at most
    // five deep (root, molecularDisassemblers, one entry, its list, one position), so eight frames
    // avoid a reallocation.
    explicit LevelSax(LevelData& out) : out_(out) { frames_.reserve(8); }

    const std::string& error() const { return error_; }

    // A null does not stand for a default: it is an error for every known member and is ignored
    // only in unknown ones.
    bool null() { return scalarMismatch("null"); }
    bool boolean(bool) { return scalarMismatch("a boolean"); }

    bool number_integer(Json::number_integer_t v) {
        if (skipDepth_ > 0) return true;
        // The hot path: the entries of "tiles".
        if (!frames_.empty() && frames_.back().shape == Shape::IntList && v >= INT32_MIN &&
            v <= INT32_MAX) {
            // This path bypasses nextSlot, so it has to advance the element count itself; error
            // messages and the length limit both depend on it.
            Frame& top = frames_.back();
            if (++top.count > MAX_LIST_ENTRIES) return tooMany();
            static_cast<std::vector<std::int32_t>*>(top.target)->push_back(static_cast<int>(v));
            return true;
        }
        // A list entry outside the 32-bit range also lands here, not yet counted, so nextSlot
        // counts it once and the message names the right index. The lambda puts off formatting
        // until a message is needed.
        return integer(v, v >= INT32_MIN && v <= INT32_MAX, [v] { return fmt::format("{}", v); });
    }

    // nlohmann reports integers without a minus sign here and negative ones through
    // number_integer, so within "tiles" the indices arrive here and the -1 entries there.
    bool number_unsigned(Json::number_unsigned_t v) {
        if (skipDepth_ > 0) return true;
        if (!frames_.empty() && frames_.back().shape == Shape::IntList && v <= INT32_MAX) {
            Frame& top = frames_.back();
            if (++top.count > MAX_LIST_ENTRIES) return tooMany();
            static_cast<std::vector<std::int32_t>*>(top.target)->push_back(static_cast<int>(v));
            return true;
        }
        return integer(v, v <= INT32_MAX, [v] { return fmt::format("{}", v); });
    }

    // Numbers written with a fraction or exponent come here, as do integers too large for 64 bits.
    // Only coordinates accept them: "version": 1.0 is refused although its value is whole.
    bool number_float(Json::number_float_t v, const std::string& text) {
        if (skipDepth_ > 0) return true;
        const Slot s = nextSlot();
        if (s.shape == Shape::Skip) return true;
        if (s.shape != Shape::Float) return mismatch(s, "the number " + text);
        return storeCoordinate(s, v, [&text] { return text; });
    }

    bool string(std::string& v) {
        if (skipDepth_ > 0) return true;
        const Slot s = nextSlot();
        if (s.shape == Shape::Skip) return true;
        if (s.shape != Shape::Text) return mismatch(s, "a string");
        // nextSlot has already counted this element, so comparing with > lets exactly
        // MAX_LIST_ENTRIES entries through and refuses the next one.
        if (s.inList && frames_.back().count > MAX_LIST_ENTRIES) return tooMany();
        if (s.inList)
            static_cast<std::vector<std::string>*>(frames_.back().target)->push_back(std::move(v));
        else
            *static_cast<std::string*>(s.target) = std::move(v);
        return true;
    }

    bool binary(Json::binary_t&) { return scalarMismatch("binary data"); }

    bool start_object(std::size_t) {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        const Slot s = nextSlot();
        if (s.shape == Shape::Skip) {
            // The matching end event brings the depth back to 0. For an unknown member {"a": [1]}
            // it runs 1, 2, 1, 0, and normal handling resumes with the next key.
            skipDepth_ = 1;
            return true;
        }
        if (!isObject(s.shape)) return mismatch(s, "an object");
        void* target = s.target;
        if (s.inList && frames_.back().count > MAX_LIST_ENTRIES) return tooMany();
        if (s.inList) {
            // The new element's address stays valid while its frame is open: the vector can grow
            // again only when a sibling begins, and by then this frame has been popped.
            void* list = frames_.back().target;
            switch (s.shape) {
                case Shape::Position:
                    target = &static_cast<std::vector<Vec3>*>(list)->emplace_back();
                    break;
                case Shape::DoorRec:
                    target = &static_cast<std::vector<Door>*>(list)->emplace_back();
                    break;
                default:
                    target = &static_cast<std::vector<MDContainer>*>(list)->emplace_back();
                    break;
            }
        } else {
            // The last of duplicate members wins whole: start from the defaults.
            switch (s.shape) {
                case Shape::Bounds:
                    *static_cast<platform::BoundsInt*>(target) = {};
                    break;
                case Shape::IntTriple:
                    *static_cast<Vec3Int*>(target) = {};
                    break;
                case Shape::Position:
                    *static_cast<Vec3*>(target) = {};
                    break;
                case Shape::DoorRec:
                    *static_cast<Door*>(target) = {};
                    break;
                case Shape::MDRec:
                    *static_cast<MDContainer*>(target) = {};
                    break;
                case Shape::DocMRec:
                    // Replaces the address of the optional with that of the DocMData inside it,
                    // because key() casts the frame's target to DocMData. emplace also drops the
                    // content of an earlier duplicate.
                    target = &static_cast<std::optional<DocMData>*>(target)->emplace();
                    break;
                default:
                    break;
            }
        }
        // Comes after every check, so a refused object never gets a frame and the message still
        // describes its parent.
        push(s, target);
        return true;
    }

    // Prepares the slot for the value that follows. Keys arrive only inside an open object, so
    // outside skipped content there is a frame to read.
    bool key(std::string& k) {
        if (skipDepth_ > 0) return true;
        Frame& f = frames_.back();
        f.pendingKey = {};
        // Skip is the answer for a name that matches nothing below, which is how unknown members
        // come to be ignored. Resetting also keeps a previous key's target from receiving this
        // value.
        f.pendingShape = Shape::Skip;
        f.pendingTarget = nullptr;
        switch (f.shape) {
            case Shape::Root:
                for (const RootMember& m : ROOT_MEMBERS)
                    if (m.name == k) {
                        // The target comes from out_ rather than f.target; both are the same
                        // record, since the root frame is opened on out_.
                        setPending(f, {m.name, m.shape}, m.target(out_));
                        break;
                    }
                break;
            case Shape::Bounds: {
                auto* b = static_cast<platform::BoundsInt*>(f.target);
                if (k == "m_Position")
                    setPending(f, {"m_Position", Shape::IntTriple}, &b->position);
                if (k == "m_Size") setPending(f, {"m_Size", Shape::IntTriple}, &b->size);
                break;
            }
            case Shape::IntTriple: {
                auto* v = static_cast<Vec3Int*>(f.target);
                if (k == "x") setPending(f, {"x", Shape::Int}, &v->x);
                if (k == "y") setPending(f, {"y", Shape::Int}, &v->y);
                if (k == "z") setPending(f, {"z", Shape::Int}, &v->z);
                break;
            }
            case Shape::Position: {
                auto* v = static_cast<Vec3*>(f.target);
                if (k == "x") setPending(f, {"x", Shape::Float}, &v->x);
                if (k == "y") setPending(f, {"y", Shape::Float}, &v->y);
                if (k == "z") setPending(f, {"z", Shape::Float}, &v->z);
                break;
            }
            case Shape::DoorRec: {
                auto* d = static_cast<Door*>(f.target);
                if (k == "door") setPending(f, {"door", Shape::Position}, &d->door);
                if (k == "trigger") setPending(f, {"trigger", Shape::Position}, &d->trigger);
                break;
            }
            case Shape::MDRec: {
                auto* m = static_cast<MDContainer*>(f.target);
                if (k == "list") setPending(f, {"list", Shape::PositionList}, &m->list);
                break;
            }
            case Shape::DocMRec: {
                auto* d = static_cast<DocMData*>(f.target);
                if (k == "path") setPending(f, {"path", Shape::PositionList}, &d->path);
                if (k == "orientations")
                    setPending(f, {"orientations", Shape::OrientList}, &d->orientations);
                if (k == "offset") setPending(f, {"offset", Shape::Int}, &d->offset);
                break;
            }
            default:
                break;
        }
        return true;
    }

    bool end_object() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        // A grid too large to play is refused here, before "tiles" can grow towards it.
        if (frames_.back().shape == Shape::Bounds) {
            // Checked once the object closes, when both its position and size have been read in
            // whatever order they came. An empty string means the size is accepted.
            const std::string problem =
                boundsSizeProblem(static_cast<platform::BoundsInt*>(frames_.back().target)->size);
            if (!problem.empty()) {
                error_ = problem;
                return false;
            }
        }
        frames_.pop_back();
        return true;
    }

    bool start_array(std::size_t) {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        const Slot s = nextSlot();
        if (s.shape == Shape::Skip) {
            skipDepth_ = 1;
            return true;
        }
        // A list is valid only as a member: no list shape has lists as elements, so [[1]] for
        // "tiles" is refused at the inner bracket.
        if (!isList(s.shape)) return mismatch(s, "an array");
        // A list is never inside a list here, so the target is a member; duplicates restart it.
        switch (s.shape) {
            case Shape::IntList:
                static_cast<std::vector<std::int32_t>*>(s.target)->clear();
                break;
            case Shape::TextList:
                static_cast<std::vector<std::string>*>(s.target)->clear();
                break;
            case Shape::OrientList:
                static_cast<std::vector<Orientation>*>(s.target)->clear();
                break;
            case Shape::PositionList:
                static_cast<std::vector<Vec3>*>(s.target)->clear();
                break;
            case Shape::DoorList:
                static_cast<std::vector<Door>*>(s.target)->clear();
                break;
            default:
                static_cast<std::vector<MDContainer>*>(s.target)->clear();
                break;
        }
        push(s, s.target);
        return true;
    }

    // Objects and arrays share one skip counter. That is enough because the parser itself checks
    // that brackets pair up correctly.
    bool end_array() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        frames_.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        // Only a view of the exception's text, so it has to be copied into error_ before this call
        // returns.
        std::string_view what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
        if (!what.empty() && what.front() == '[') {
            const size_t close = what.find("] ");
            if (close != std::string_view::npos) what.remove_prefix(close + 2);
        }
        // Its excerpt of the input may hold any bytes; messages go to logs and screens.
        error_ = fmt::format("not valid JSON at byte {}: {}", position > 0 ? position - 1 : 0,
                             platform::json_form::printable(what));
        return false;
    }

private:
    // One open object or list. An object uses the pending fields, a list uses count, and label or
    // index tells where the frame sits in its parent.
    struct Frame {
        Shape shape = Shape::Skip;
        // Points to the C++ type named by shape, as noted beside the Shape values; each cast in
        // this class relies on that pairing.
        void* target = nullptr;
        std::string_view label;  // member name in the parent object
        size_t index = 0;        // position in the parent list, when inList
        bool inList = false;
        size_t count = 0;  // lists: elements begun so far
        // objects: what the value after the last key fills
        std::string_view pendingKey;
        // Set by key() and read by nextSlot; Skip until a known key has been seen.
        Shape pendingShape = Shape::Skip;
        void* pendingTarget = nullptr;
    };

    struct Slot {
        Shape shape;
        void* target;  // null for list elements (appended on store)
        bool inList;
    };

    static void setPending(Frame& f, const Member& m, void* target) {
        // Keeps the name from the code's own literals, not the parser's key string, so the view
        // stays valid for later messages.
        f.pendingKey = m.name;
        f.pendingShape = m.shape;
        f.pendingTarget = target;
    }

    // The slot the next value fills; advances the element count of a list.
    Slot nextSlot() {
        if (frames_.empty()) {
            // Once the root has been opened and closed, a further value is ignored instead of
            // being written over the finished record.
            if (rootDone_) return {Shape::Skip, nullptr, false};
            return {Shape::Root, &out_, false};
        }
        Frame& f = frames_.back();
        if (isList(f.shape)) {
            // Counting happens before the value is checked, so count - 1 is the current element's
            // index wherever a path is built.
            ++f.count;
            return {elementOf(f.shape), nullptr, true};
        }
        return {f.pendingShape, f.pendingTarget, false};
    }

    void push(const Slot& s, void* target) {
        Frame f;
        f.shape = s.shape;
        f.target = target;
        if (!frames_.empty()) {
            // Everything needed from the parent is read before push_back, which may move the
            // frames and leave this reference dangling.
            const Frame& parent = frames_.back();
            f.inList = s.inList;
            if (s.inList)
                f.index = parent.count - 1;
            else
                f.label = parent.pendingKey;
        }
        if (s.shape == Shape::Root) rootDone_ = true;
        frames_.push_back(f);
    }

    // `text` formats the value, for messages only.
    template <class V, class Text>
    bool integer(V v, bool fits32, Text text) {
        // Takes the slot before looking at the size, since what is allowed depends on the target:
        // unknown members accept any integer, and coordinates have their own range.
        const Slot s = nextSlot();
        switch (s.shape) {
            case Shape::Skip:
                return true;
            case Shape::Float:
                // Positions may be written as whole numbers, such as "x": 3. The 32-bit test is
                // not used here because storeCoordinate applies its own limit.
                return storeCoordinate(s, static_cast<double>(v), text);
            case Shape::Int:
            case Shape::Tags:
            case Shape::Orient:
                break;
            default:
                return mismatch(s, "an integer");
        }
        if (!fits32) return fail(s, "must be a 32-bit integer, got " + text());
        const auto i = static_cast<std::int32_t>(v);
        if (s.inList && frames_.back().count > MAX_LIST_ENTRIES) return tooMany();
        if (s.inList) {
            void* list = frames_.back().target;
            // The value is not checked against the named facings: 7 is kept as it is. The enum has
            // a fixed 32-bit underlying type, so the cast is well defined for it.
            if (s.shape == Shape::Orient)
                static_cast<std::vector<Orientation>*>(list)->push_back(
                    static_cast<Orientation>(i));
            else
                static_cast<std::vector<std::int32_t>*>(list)->push_back(i);
            return true;
        }
        switch (s.shape) {
            case Shape::Tags:
                *static_cast<DesignTags*>(s.target) = static_cast<DesignTags>(i);
                break;
            case Shape::Orient:
                *static_cast<Orientation*>(s.target) = static_cast<Orientation>(i);
                break;
            default:
                *static_cast<std::int32_t*>(s.target) = i;
                break;
        }
        return true;
    }

    // Floats only occur as members of positions, which must lie on the grid's range: the
    // game takes the cell of every position, and a cell beyond an int is no cell.
    template <class Text>
    bool storeCoordinate(const Slot& s, double v, Text text) {
        // isfinite is needed besides the limit because NaN compares false with everything. Testing
        // the double first means the conversion to float below only sees values within the limit.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(CELL_LIMIT))
            return fail(s, fmt::format("must be a number from {} to {}, got {}", -CELL_LIMIT,
                                       CELL_LIMIT, text()));
        *static_cast<float*>(s.target) = static_cast<float>(v);
        return true;
    }

    bool scalarMismatch(const char* got) {
        if (skipDepth_ > 0) return true;
        // The slot is taken even though the value cannot be stored: it shows whether the value is
        // to be ignored, and it advances the list count that the message uses.
        const Slot s = nextSlot();
        if (s.shape == Shape::Skip) return true;
        return mismatch(s, got);
    }

    // The path of the innermost open value ("doors[1].trigger"), empty at the root.
    std::string framePath() const {
        std::string path;
        // Starts at 1 because frame 0 is the root, which has no name. With frames root, doors, its
        // second element and trigger, the parts "doors", "[1]" and ".trigger" join to
        // doors[1].trigger.
        for (size_t i = 1; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.inList) {
                path += fmt::format("[{}]", f.index);
            } else {
                if (!path.empty()) path += '.';
                path.append(f.label);
            }
        }
        return path;
    }

    // The path of a value that has no frame of its own yet: framePath gives the parent, and the
    // list index or the pending key adds the last step. The fifth entry of "tiles" becomes
    // tiles[4].
    std::string slotPath(const Slot& s) const {
        if (frames_.empty()) return {};
        std::string path = framePath();
        if (s.inList) return fmt::format("{}[{}]", path, frames_.back().count - 1);
        return platform::json_form::join(path, frames_.back().pendingKey);
    }

    // Reports a value of the wrong kind. A bad list entry is described by its whole list: a string
    // as third tile reads: member "tiles" must be an array of integers; tiles[2] is a string.
    bool mismatch(const Slot& s, const std::string& got) {
        if (frames_.empty()) {
            error_ = "expected a JSON object at the top level, got " + got;
        } else if (s.inList) {
            const std::string list = framePath();
            error_ =
                fmt::format("member \"{}\" must be {}; {}[{}] is {}", list,
                            describe(frames_.back().shape), list, frames_.back().count - 1, got);
        } else {
            error_ = fmt::format("member \"{}\" must be {}, got {}", slotPath(s), describe(s.shape),
                                 got);
        }
        return false;
    }

    // A list longer than any level's (the largest grid's cell count).
    bool tooMany() {
        error_ = fmt::format("member \"{}\" has more than {} entries, more than a level may have",
                             framePath(), MAX_LIST_ENTRIES);
        return false;
    }

    // Reports a value of the right kind that is out of range.
    bool fail(const Slot& s, const std::string& problem) {
        error_ = fmt::format("member \"{}\" {}", slotPath(s), problem);
        return false;
    }

    LevelData& out_;
    // Outermost first: the root sits at index 0 and the value being filled at the back.
    std::vector<Frame> frames_;
    // How many objects and arrays are open inside an ignored value; 0 means values are being
    // stored.
    int skipDepth_ = 0;
    bool rootDone_ = false;
    std::string error_;
};

using platform::json_form::Json;
using platform::json_form::toJson;

Json positions(const std::vector<Vec3>& list) {
    Json a = Json::array();
    for (const Vec3& p : list) a.push_back(toJson(p));
    return a;
}

}  // namespace

// Returns a complete record or throws LevelFormatError; a half-filled one never leaves this
// function. Members that the file lacks keep the defaults of LevelData.
LevelData parseLevel(std::string_view json, std::string_view fileName) {
    LevelData data;
    LevelSax sax(data);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(json.data(), json.data() + json.size(), &sax);
    } catch (const std::exception& e) {
        // The handler reports its own problems by returning false; this is nlohmann itself.
        throw LevelFormatError(
            fmt::format("{}: {}", fileName, platform::json_form::printable(e.what())));
    }
    // The fallback text covers a parse that stopped without the handler leaving a reason.
    if (!ok) {
        throw LevelFormatError(fmt::format("{}: {}", fileName,
                                           sax.error().empty() ? "not a level file" : sax.error()));
    }
    // A file without "docM" ends up the same as one with an empty route, so the length check below
    // can dereference it.
    if (!data.docM) data.docM.emplace();
    // Waits for the end of the parse because the length depends on both the waypoints and the
    // facings, which may come in any order.
    if (const std::int64_t steps = docMRouteLength(*data.docM); steps > MAX_ROUTE_STEPS)
        throw LevelFormatError(fmt::format(
            "{}: member \"docM\" is a route of more than {} turns, longer than a level's may be",
            fileName, MAX_ROUTE_STEPS));
    return data;
}

std::string writeLevel(const LevelData& d, bool indented) {
    Json j = Json::object();
    j["version"] = d.version;
    j["chapter"] = d.chapter;
    j["level"] = d.level;
    j["bestScore"] = d.bestScore;
    // Written as the plain sum of the flags, so bits without a name survive a load and save.
    j["designTags"] = static_cast<std::int32_t>(d.designTags);
    j["bounds"] = toJson(d.bounds);
    j["tileTypes"] = d.tileTypes;
    j["start"] = toJson(d.start);
    j["start2"] = toJson(d.start2);
    j["end"] = toJson(d.end);
    j["end2"] = toJson(d.end2);
    j["tiles"] = d.tiles;
    j["collectibles"] = positions(d.collectibles);
    j["keys"] = positions(d.keys);
    Json doors = Json::array();
    for (const Door& door : d.doors) {
        Json o = Json::object();
        o["door"] = toJson(door.door);
        o["trigger"] = toJson(door.trigger);
        doors.push_back(std::move(o));
    }
    j["doors"] = std::move(doors);
    Json mds = Json::array();
    for (const MDContainer& md : d.molecularDisassemblers) {
        Json o = Json::object();
        o["list"] = positions(md.list);
        mds.push_back(std::move(o));
    }
    j["molecularDisassemblers"] = std::move(mds);
    // Declared outside the conditional so that route can refer to it until the end. A record
    // without a route is written as empty lists and offset 0, so after reading it back docM is
    // present but empty.
    const DocMData none;
    const DocMData& route = d.docM ? *d.docM : none;
    Json docM = Json::object();
    docM["path"] = positions(route.path);
    Json orientations = Json::array();
    // Written as numbers, the form the reader expects; values outside the named facings go out
    // unchanged.
    for (Orientation o : route.orientations) orientations.push_back(static_cast<std::int32_t>(o));
    docM["orientations"] = std::move(orientations);
    docM["offset"] = route.offset;
    j["docM"] = std::move(docM);
    j["path"] = d.path;
    j["id"] = d.id;
    return platform::json_form::write(j, indented);
}

}  // namespace zelvane::level
