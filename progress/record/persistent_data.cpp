// JSON form of the progress record. Both directions are linear in the size of the record: the
// reader fills the record straight from the parser's events (a record of 100,000 scores is
// read in tens of milliseconds), and the writer appends the members in order.
#include "progress/record/persistent_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json_form.h"

namespace zelvane::progress {

using Json = nlohmann::json;

namespace {

// Map keys and dates of the text appear in messages; control characters do not go to logs.
[[noreturn]] void fail(std::string_view path, std::string_view problem) {
    std::string message = fmt::format("{}: {}", path, problem);
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    throw RecordFormatError(message);
}

// The kinds of value the parser reports, as messages name them.
enum class Token { Null, Boolean, Number, String, Object, Array };

const char* kind(Token t) {
    switch (t) {
        case Token::String:
            return "a string";
        case Token::Boolean:
            return "a boolean";
        case Token::Array:
            return "an array";
        case Token::Object:
            return "an object";
        default:
            return "a number";
    }
}

// The value arrives in 64 bits so that the range can be tested before it is narrowed.
std::int32_t checkedInt(std::int64_t i, std::string_view path) {
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max())
        fail(path, "integer out of range");
    return static_cast<std::int32_t>(i);
}

// Fills a holder from the parser's events. What the record does not know is skipped whole;
// a member that appears twice counts by its last occurrence, as in a parsed document.
class RecordReader {
public:
    // Filled while the events arrive and moved out by holderFromJson at the end. If an event
    // throws, the half-filled holder goes away with the reader.
    PersistentDataHolder holder;

    bool null() { return scalar(Token::Null); }
    bool boolean(bool) { return scalar(Token::Boolean); }
    bool number_integer(Json::number_integer_t v) { return integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) {
        if (want_ == Want::Int || want_ == Want::MapInt) {
            // Tested before the cast to a signed type: 18446744073709551615 would otherwise turn
            // into -1 and pass as a valid number.
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                fail(path(), "integer out of range");
            return integer(static_cast<std::int64_t>(v));
        }
        return scalar(Token::Number);
    }
    bool number_float(Json::number_float_t d, const std::string&) {
        if (want_ == Want::Int || want_ == Want::MapInt) {
            // Whole numbers written as floats are accepted, so 3.0 reads as 3 and 1e2 as 100,
            // while 3.5 fails. The range is tested before the cast below, because converting a
            // double that does not fit is undefined.
            if (std::floor(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
                d > std::numeric_limits<std::int32_t>::max())
                fail(path(), fmt::format("expected an integer, got {}", d));
            return integer(static_cast<std::int64_t>(d));
        }
        return scalar(Token::Number);
    }
    bool string(std::string& text) {
        switch (want_) {
            case Want::Date: {
                const auto date = DateTime::parse(text);
                if (!date) fail(path(), "not a date: " + text);
                // Only the moment of the text is kept; its offset gives way to the device's offset
                // at that moment.
                txn_.date = date->toLocal();
                break;
            }
            case Want::Device:
                txn_.device = std::move(text);
                break;
            default:
                return scalar(Token::String);
        }
        return done();
    }
    // The parser's interface requires this handler, though JSON text produces no binary values.
    bool binary(Json::binary_t&) { return scalar(Token::String); }

    // want_ tells what the value about to open should be. A match pushes the context in which the
    // object's keys will be understood; where a number, date or text was due, an object is an
    // error.
    bool start_object(std::size_t) {
        switch (want_) {
            case Want::Root:
                stack_.push_back(Ctx::Root);
                break;
            case Want::Data:
                holder.data.emplace();
                stack_.push_back(Ctx::Data);
                break;
            case Want::IntMap:
                stack_.push_back(Ctx::IntMap);
                break;
            case Want::KeyMap:
                stack_.push_back(Ctx::KeyMap);
                break;
            case Want::Txn:
                // Built anew for each entry, so that a member the text leaves out gets its default
                // and not the value of the entry before.
                txn_ = KeyTransaction{};
                // Shown in local time like every date read, also when the text has none.
                txn_.date = txn_.date.toLocal();
                stack_.push_back(Ctx::Txn);
                break;
            case Want::Ignore:
                // Unknown objects are pushed as well: each end_object pops one context, and the
                // keys inside must not be taken for members of the record.
                stack_.push_back(Ctx::Skip);
                break;
            default:
                wrongType(Token::Object);
        }
        // Nothing is expected until a key names it.
        want_ = Want::Ignore;
        return true;
    }
    bool end_object() {
        const Ctx ended = stack_.back();
        stack_.pop_back();
        // The entry is stored only when its object closes, replacing an earlier one with the same
        // key. mapKey_ still holds its key, since neither txnMember nor skipped content changes
        // it.
        if (ended == Ctx::Txn) keyMap_->insert_or_assign(keyMap_->end(), mapKey_, std::move(txn_));
        return done();
    }
    bool start_array(std::size_t) {
        // No known member is an array, so one is legal only where the value is ignored. Its
        // elements then find want_ at Ignore and pass unread.
        if (want_ != Want::Ignore) wrongType(Token::Array);
        stack_.push_back(Ctx::Skip);
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return done();
    }

    bool key(std::string& k) {
        // A key that no case below claims leaves this standing, and its value is skipped whatever
        // its type.
        want_ = Want::Ignore;
        switch (stack_.back()) {
            case Ctx::Root:
                if (k == "data") {
                    // Dropped already at the key, so that the last occurrence counts even when it
                    // is null: an object followed by "data":null leaves no data.
                    holder.data.reset();
                    want_ = Want::Data;
                }
                break;
            case Ctx::Data:
                dataMember(k);
                break;
            case Ctx::IntMap:
            case Ctx::KeyMap:
                mapKey_ = std::move(k);
                entry_ = true;
                // With an empty suffix path() names the entry itself; txnMember adds the member
                // later.
                suffix_.clear();
                want_ = stack_.back() == Ctx::IntMap ? Want::MapInt : Want::Txn;
                break;
            case Ctx::Txn:
                txnMember(k);
                break;
            case Ctx::Skip:
                break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The exception leaves the parser from here, so malformed text never ends in a partly
        // filled record.
        throw RecordFormatError("not valid JSON: " + platform::json_form::problemText(e));
    }

private:
    // One context for each open object or array, with the innermost on top of stack_; it decides
    // how key() reads a name.
    enum class Ctx { Root, Data, IntMap, KeyMap, Txn, Skip };
    // What the next value is read as.
    enum class Want { Root, Data, Int, IntMap, MapInt, KeyMap, Txn, Date, Device, Ignore };

    void dataMember(const std::string& k) {
        PersistentData& d = *holder.data;
        // Source of the constructed values that members return to below.
        const PersistentData fresh;
        struct IntMember {
            const char* name;
            std::int32_t PersistentData::*field;
        };
        // The integer members share one path: a match resets the field and aims intSlot_ at it,
        // and the number event that follows writes through that pointer. A new integer member
        // needs a row here and its place in both CanonicalReader::read and toJson.
        static constexpr IntMember ints[] = {
            {"bestStoryLevelIdx", &PersistentData::bestStoryLevelIdx},
            {"globalTurnCount", &PersistentData::globalTurnCount},
            {"lastChallengeLevelIdx", &PersistentData::lastChallengeLevelIdx},
            {"lastMultiLevelIdx", &PersistentData::lastMultiLevelIdx}};
        for (const IntMember& m : ints)
            if (k == m.name) {
                // Reset before the value is seen, because a null writes nothing: a member given as
                // 5 and then as null ends at its constructed value, not at 5.
                d.*m.field = fresh.*m.field;
                intSlot_ = &(d.*m.field);
                path_ = "data." + k;
                entry_ = false;
                want_ = Want::Int;
                return;
            }
        if (k == "score" || k == "stat") {
            intMap_ = k == "score" ? &d.score : &d.stat;
            // Emptied so that a repeated map replaces the earlier one instead of merging with it.
            intMap_->clear();
            mapName_ = k;
            path_ = "data." + k;
            entry_ = false;
            want_ = Want::IntMap;
        } else if (k == "acquiredKeys" || k == "consumedKeys") {
            keyMap_ = k == "acquiredKeys" ? &d.acquiredKeys : &d.consumedKeys;
            keyMap_->clear();
            mapName_ = k;
            path_ = "data." + k;
            entry_ = false;
            want_ = Want::KeyMap;
        }
    }

    void txnMember(const std::string& k) {
        if (k == "date") {
            // Set now because a null date leaves it in place; local time keeps it in line with the
            // dates that are read.
            txn_.date = DateTime{}.toLocal();
            want_ = Want::Date;
        } else if (k == "device") {
            txn_.device.clear();
            want_ = Want::Device;
        } else if (k == "amount") {
            txn_.amount = 0;
            intSlot_ = &txn_.amount;
            want_ = Want::Int;
        } else {
            // want_ is still Ignore from key(), so the value is skipped and cannot raise a message
            // that would need its path.
            return;
        }
        entry_ = true;
        suffix_ = "." + k;
    }

    bool integer(std::int64_t v) {
        if (want_ == Want::Int) {
            *intSlot_ = checkedInt(v, path());
        } else if (want_ == Want::MapInt) {
            // Keys come in order in the game's own text: the hint makes each insertion constant.
            const std::int32_t value = checkedInt(v, path());
            // emplace_hint leaves an existing entry alone, so the assignment through its result
            // makes the last duplicate win: "a":1 then "a":2 ends as 2. The range check has to
            // come earlier, because its message needs mapKey_, which is moved away here.
            intMap_->emplace_hint(intMap_->end(), std::move(mapKey_), value)->second = value;
        } else {
            return scalar(Token::Number);
        }
        return done();
    }

    bool scalar(Token t) {
        if (t == Token::Null) {
            // A null member keeps its constructed value; a null map entry is no entry.
            if (want_ == Want::MapInt) intMap_->erase(mapKey_);
            // The erase also removes an entry that an earlier occurrence of the same key had
            // stored.
            if (want_ == Want::Txn) keyMap_->erase(mapKey_);
            // A bare null is refused as a record, whereas a null "data" is accepted and leaves
            // holder.data empty.
            if (want_ == Want::Root) wrongType(t);
            return done();
        }
        // Values of the right type were handled before this point, so whatever is still wanted
        // here has met the wrong type.
        if (want_ != Want::Ignore) wrongType(t);
        return done();
    }

    [[noreturn]] void wrongType(Token t) {
        switch (want_) {
            case Want::Root:
                // The path is spelled out for the record and its data, because path() names only
                // members below them.
                fail("record", std::string("expected an object, got ") + kind(t));
            case Want::Data:
                fail("record.data", std::string("expected an object, got ") + kind(t));
            case Want::Int:
            case Want::MapInt:
                fail(path(), std::string("expected an integer, got ") + kind(t));
            case Want::Date:
                fail(path(), std::string("expected a date text, got ") + kind(t));
            case Want::Device:
                fail(path(), std::string("expected a string, got ") + kind(t));
            default:
                fail(path(), std::string("expected an object, got ") + kind(t));
        }
    }

    bool done() {
        // Between values nothing is expected: in an object the next key() decides, and in a
        // skipped array the next element is ignored too.
        want_ = Want::Ignore;
        return true;
    }

    std::vector<Ctx> stack_;
    Want want_ = Want::Root;
    // The member the next value belongs to, for messages: data.<map>.<key><suffix> for a map
    // entry or a member of one (built only when needed), else path_.
    std::string path() const {
        return entry_ ? fmt::format("data.{}.{}{}", mapName_, mapKey_, suffix_) : path_;
    }
    bool entry_ = false;
    std::string path_, suffix_;
    // These point at where the next value goes, inside holder.data or txn_. A repeated "data" key
    // destroys what they pointed to, which is harmless only because dataMember or txnMember aims
    // them again before a value is written.
    std::int32_t* intSlot_ = nullptr;
    std::map<std::string, std::int32_t>* intMap_ = nullptr;
    std::map<std::string, KeyTransaction>* keyMap_ = nullptr;
    std::string mapName_, mapKey_;
    KeyTransaction txn_;
};

// Reads the game's own form of the record: compact, members in their order, keys and texts
// of plain printable ASCII, integers in 32 bits. Most of the time of a large record goes to
// the JSON library's character-by-character scan; this reads the same text several times
// faster. Anything else (spaces, escapes, other members, a wrong value) answers false and the
// full reader takes over, with its messages.
class CanonicalReader {
public:
    // Keeps only pointers into the text, which must outlive the reader.
    explicit CanonicalReader(std::string_view text) : p_(text.data()), end_(p_ + text.size()) {}

    bool read(PersistentDataHolder& holder) {
        if (literal(R"({"data":null})")) return p_ == end_;
        if (!literal(R"({"data":{"score":)")) return false;
        // Filled in place while reading, so after a false the holder may contain part of the
        // record and must be thrown away.
        PersistentData& d = holder.data.emplace();
        // The chain spells out the exact order in which toJson writes the members. If only one of
        // the two is changed, the game's own records no longer match and all go through the slower
        // reader. Even a trailing newline fails the last test.
        return intMap(d.score) && literal(R"(,"bestStoryLevelIdx":)") &&
               integer(d.bestStoryLevelIdx) && literal(R"(,"globalTurnCount":)") &&
               integer(d.globalTurnCount) && literal(R"(,"acquiredKeys":)") &&
               keyMap(d.acquiredKeys) && literal(R"(,"consumedKeys":)") && keyMap(d.consumedKeys) &&
               literal(R"(,"stat":)") && intMap(d.stat) &&
               literal(R"(,"lastChallengeLevelIdx":)") && integer(d.lastChallengeLevelIdx) &&
               literal(R"(,"lastMultiLevelIdx":)") && integer(d.lastMultiLevelIdx) &&
               literal("}}") && p_ == end_;
    }

private:
    bool literal(std::string_view s) {
        // Moves p_ only on a match, so a caller can test for "}" and go on with the entries if it
        // is not there.
        if (static_cast<size_t>(end_ - p_) < s.size() || std::memcmp(p_, s.data(), s.size()) != 0)
            return false;
        p_ += s.size();
        return true;
    }
    // A quoted plain text, viewed in place.
    bool plainView(std::string_view& out) {
        if (p_ == end_ || *p_ != '"') return false;
        // The view can point straight into the text because a backslash is refused below: no
        // escape ever needs decoding.
        const char* start = ++p_;
        while (p_ != end_ && *p_ != '"') {
            const char c = *p_;
            // Bytes from 0x80 up are refused whether char is signed or not: they are either
            // negative, and so below 0x20, or above 0x7E.
            if (c < 0x20 || c > 0x7E || c == '\\') return false;
            ++p_;
        }
        if (p_ == end_) return false;
        out = std::string_view(start, static_cast<size_t>(p_ - start));
        ++p_;
        return true;
    }
    bool plainString(std::string& out) {
        std::string_view view;
        if (!plainView(view)) return false;
        out.assign(view);
        return true;
    }
    bool integer(std::int32_t& out) {
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        // JSON forbids leading zeros, so "07" is left for the full reader to refuse; a single 0
        // passes.
        if (*p_ == '0' && p_ + 1 != end_ && p_[1] >= '0' && p_[1] <= '9') return false;
        std::int64_t v = 0;
        int digits = 0;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
            // Ten digits are enough for every 32-bit value and far too few to overflow the 64-bit
            // sum.
            if (++digits > 10) return false;
            v = v * 10 + (*p_++ - '0');
        }
        // A number such as 3.0 or 1e2 may still be a valid integer, which the full reader decides.
        if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        // The sign is applied before the range test, since -2147483648 is valid and 2147483648 is
        // not.
        if (negative) v = -v;
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    bool intMap(std::map<std::string, std::int32_t>& m) {
        if (!literal("{")) return false;
        if (literal("}")) return true;
        // After a comma another entry must follow, so "{"a":1,}" fails at the missing quote.
        do {
            std::int32_t v = 0;
            std::string_view key;
            if (!plainView(key) || !literal(":") || !integer(v)) return false;
            // The key is built once, in its node.
            m.emplace_hint(m.end(), std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(v))
                ->second = v;
        } while (literal(","));
        return literal("}");
    }
    bool keyMap(std::map<std::string, KeyTransaction>& m) {
        if (!literal("{")) return false;
        if (literal("}")) return true;
        do {
            KeyTransaction t;
            std::string date;
            // All three members are required, in the order appendTransaction writes them.
            if (!plainString(key_) || !literal(R"(:{"date":)") || !plainString(date)) return false;
            const auto parsed = DateTime::parse(date);
            // A bad date answers false instead of failing here, so that the full reader meets it
            // again and reports it with its path.
            if (!parsed || !literal(R"(,"device":)") || !plainString(t.device) ||
                !literal(R"(,"amount":)") || !integer(t.amount) || !literal("}"))
                return false;
            // The same conversion as in RecordReader, so that both readers give the same record
            // for the same text.
            t.date = parsed->toLocal();
            // A repeated key replaces the earlier entry, as in the full reader. The moved-from
            // key_ is assigned afresh by plainString in the next round.
            m.insert_or_assign(m.end(), std::move(key_), std::move(t));
        } while (literal(","));
        return literal("}");
    }

    // The next unread byte. After a false it may stand anywhere in the text, so a reader serves
    // for one attempt.
    const char* p_;
    const char* end_;
    std::string key_;
};

// Appends a JSON string: plain printable ASCII as it is, anything else through the JSON
// library (escapes, invalid UTF-8 repaired as U+FFFD).
void appendString(std::string& out, std::string_view s) {
    bool plain = true;
    for (const char c : s)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    if (plain) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    // The -1 asks for compact output and the false keeps valid UTF-8 unescaped. With the replace
    // handler, invalid bytes do not make dump throw.
    out += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendInt(std::string& out, std::int32_t v) {
    char digits[16];
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room. to_chars writes no terminator, hence the length is taken from the returned pointer.
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

// The score map is most of a large record: each entry of plain text is written straight
// into room made once (quotes, colon, comma and at most 11 digits around the key).
void appendMap(std::string& out, const std::map<std::string, std::int32_t>& m) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : m) {
        const bool plain = std::all_of(k.begin(), k.end(), [](char c) {
            return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\';
        });
        // An escaped key can grow beyond the room reckoned below, so it takes the ordinary
        // appending path.
        if (!plain) {
            if (!first) out += ',';
            appendString(out, k);
            out += ':';
            appendInt(out, v);
        } else {
            const size_t at = out.size();
            // Comma, two quotes, colon and 11 digits make 15 at most, which the 16 extra bytes
            // cover.
            out.resize(at + k.size() + 16);
            // Taken after the resize, which may have moved the buffer.
            char* p = out.data() + at;
            if (!first) *p++ = ',';
            *p++ = '"';
            std::memcpy(p, k.data(), k.size());
            p += k.size();
            *p++ = '"';
            *p++ = ':';
            p = std::to_chars(p, out.data() + out.size(), v).ptr;
            // Cuts off the unused room: a first entry "a" with value 7 fills 5 of its 17 bytes.
            out.resize(static_cast<size_t>(p - out.data()));
        }
        first = false;
    }
    out += '}';
}

// CanonicalReader::keyMap expects exactly these members in this order and without spaces.
void appendTransaction(std::string& out, const KeyTransaction& t) {
    out += "{\"date\":";
    appendString(out, t.date.toIso8601());
    out += ",\"device\":";
    appendString(out, t.device);
    out += ",\"amount\":";
    appendInt(out, t.amount);
    out += '}';
}

void appendMap(std::string& out, const std::map<std::string, KeyTransaction>& m) {
    out += '{';
    bool first = true;
    // std::map yields its keys in sorted order, so equal maps give equal text, and on reading each
    // new key belongs at the end, where the readers' insertion hints point.
    for (const auto& [k, v] : m) {
        if (!first) out += ',';
        first = false;
        appendString(out, k);
        out += ':';
        appendTransaction(out, v);
    }
    out += '}';
}

}  // namespace

KeyTransaction KeyTransaction::create(std::int32_t keyCount, std::string device) {
    return KeyTransaction{DateTime::now(), std::move(device), keyCount};
}

ChangeNotif ChangeNotif::create(std::string dataType, std::string key,
                                std::optional<std::string> newValue) {
    return ChangeNotif{std::move(dataType), std::move(key), std::move(newValue)};
}

std::string toJson(const PersistentDataHolder& holder) {
    if (!holder.data) return R"({"data":null})";
    const PersistentData& d = *holder.data;
    std::string out;
    // An estimate to avoid repeated growth, not a limit: longer keys or device texts just make the
    // string grow.
    out.reserve(160 + 32 * (d.score.size() + d.stat.size()) +
                96 * (d.acquiredKeys.size() + d.consumedKeys.size()));
    out += R"({"data":{"score":)";
    appendMap(out, d.score);
    out += R"(,"bestStoryLevelIdx":)";
    appendInt(out, d.bestStoryLevelIdx);
    out += R"(,"globalTurnCount":)";
    appendInt(out, d.globalTurnCount);
    out += R"(,"acquiredKeys":)";
    appendMap(out, d.acquiredKeys);
    out += R"(,"consumedKeys":)";
    appendMap(out, d.consumedKeys);
    out += R"(,"stat":)";
    appendMap(out, d.stat);
    out += R"(,"lastChallengeLevelIdx":)";
    appendInt(out, d.lastChallengeLevelIdx);
    out += R"(,"lastMultiLevelIdx":)";
    appendInt(out, d.lastMultiLevelIdx);
    out += "}}";
    return out;
}

PersistentDataHolder holderFromJson(std::string_view text) {
    {
        // Lives in its own scope, so that entries left by an attempt that failed halfway never
        // reach the full reader's result.
        PersistentDataHolder holder;
        if (CanonicalReader(text).read(holder)) return holder;
    }
    RecordReader reader;
    // The handlers either return true or throw, parse_error included, so the result needs no test:
    // past this line the whole text has been read.
    Json::sax_parse(text.begin(), text.end(), &reader);
    // The holder is a member of a local object, which return would copy without the explicit move.
    return std::move(reader.holder);
}

std::string toJson(const KeyTransaction& transaction) {
    std::string out;
    appendTransaction(out, transaction);
    return out;
}

std::string dateToJson(const DateTime& date) { return Json(date.toIso8601()).dump(); }

std::optional<DateTime> dateFromJson(std::string_view text) {
    // Malformed JSON, a value that is not a string and an unreadable date all give an empty answer
    // here, whereas holderFromJson throws.
    try {
        const Json j = Json::parse(text.begin(), text.end());
        if (!j.is_string()) return std::nullopt;
        return DateTime::parse(j.get_ref<const std::string&>());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelvane::progress
