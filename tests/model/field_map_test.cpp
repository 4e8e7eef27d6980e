// FieldMap keeps the model's note only while nothing can have changed its contents unseen: every
// change forgets the note, and anything handed out to write through later leaves the map open,
// so that no note is ever trusted on it again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "model/field_map.h"

namespace Pelora {
namespace {

using Map = FieldMap::Map;

// Builds the closed two-field map that the tests start from, with `note` already left on it.
// Nothing was handed out before the note, so the note holds. The return is a move at most, and a
// move carries the note along, so callers receive it intact.
FieldMap noted(std::uint64_t note)
{
    FieldMap fields{{"a", "1"}, {"b", "2"}};
    FieldMapNote::leave(fields, note);
    return fields;
}

TEST(FieldMap, EveryChangeForgetsTheNoteAndEveryHandleOpensTheMap)
{
    // One row is one operation on the map. `act` performs it, and `opens` says whether it leaves
    // behind something that could still write into the map.
    struct Case {
        const char* what;
        std::function<void(FieldMap&)> act;
        bool opens;  // a later note is never trusted
    };
    // Rows with `true` go through an iterator, a reference or shared nodes, even where the lambda
    // drops the result at once. Rows with `false` leave no way in, so they cost only the current
    // note.
    const std::vector<Case> cases = {
        {"operator[]", [](FieldMap& f) { f["a"] = "x"; }, true},
        {"operator[] with a moved key", [](FieldMap& f) { f[std::string("c")] = "x"; }, true},
        {"at", [](FieldMap& f) { f.at("a") = "x"; }, true},
        {"begin", [](FieldMap& f) { f.begin()->second = "x"; }, true},
        {"end", [](FieldMap& f) { std::prev(f.end())->second = "x"; }, true},
        {"rbegin", [](FieldMap& f) { f.rbegin()->second = "x"; }, true},
        {"find", [](FieldMap& f) { f.find("a")->second = "x"; }, true},
        {"lower_bound", [](FieldMap& f) { f.lower_bound("a")->second = "x"; }, true},
        {"upper_bound", [](FieldMap& f) { f.upper_bound("a")->second = "x"; }, true},
        {"equal_range", [](FieldMap& f) { f.equal_range("a").first->second = "x"; }, true},
        {"insert",
         [](FieldMap& f) {
             f.insert({"c", "3"});
         },
         true},
        {"insert of a list",
         [](FieldMap& f) {
             f.insert({{"c", "3"}, {"d", "4"}});
         },
         true},
        {"insert_or_assign", [](FieldMap& f) { f.insert_or_assign("a", "x"); }, true},
        {"emplace", [](FieldMap& f) { f.emplace("c", "3"); }, true},
        {"try_emplace", [](FieldMap& f) { f.try_emplace("c", "3"); }, true},
        {"erase at an iterator", [](FieldMap& f) { f.erase(f.cbegin()); }, true},
        {"the map itself", [](FieldMap& f) { f.map()["a"] = "x"; }, true},
        {"a std::map reference", [](FieldMap& f) { static_cast<Map&>(f)["a"] = "x"; }, true},
        {"merge",
         [](FieldMap& f) {
             // Merging into a std::map moves nodes instead of copying them, so a reference taken
             // earlier into `more` would afterwards point into `f`. That is why this row opens the
             // map.
             Map more{{"z", "9"}};
             f.merge(more);
         },
         true},
        {"erase of a key", [](FieldMap& f) { f.erase("a"); }, false},
        {"clear", [](FieldMap& f) { f.clear(); }, false},
        {"set", [](FieldMap& f) { f.set("a", "x"); }, false},
        {"extract", [](FieldMap& f) { f.extract("a"); }, false},
        {"erase_if", [](FieldMap& f) { erase_if(f, [](const auto& field) { return field.first == "a"; }); },
         false},
        {"assigned a copy",
         [](FieldMap& f) {
             // The right side is the plain std::map inside a temporary, so this row covers
             // assignment from a Map, while the copy-assigned row below covers assignment from a
             // FieldMap.
             f = FieldMap{{"a", "x"}}.map();
         },
         false},
        {"assigned a list",
         [](FieldMap& f) {
             f = {{"a", "x"}};
         },
         false},
        {"copy-assigned",
         [](FieldMap& f) {
             const FieldMap other{{"a", "x"}};
             f = other;
         },
         false},
    };
    for (const Case& c : cases) {
        // A new map for each row, because an open map never closes again and would spoil the rows
        // after it.
        FieldMap fields = noted(7);
        ASSERT_TRUE(FieldMapNote::matches(fields, 7)) << c.what;
        c.act(fields);
        EXPECT_FALSE(FieldMapNote::matches(fields, 7)) << c.what;
        // The model finds the fields equal again and leaves a new note: kept only on closed maps.
        FieldMapNote::leave(fields, 8);
        // Note 8 differs from the 7 left earlier, so a match here can only come from the new note.
        EXPECT_EQ(FieldMapNote::matches(fields, 8), !c.opens) << c.what;
        // Open stays open, also through changes that hand nothing out.
        fields.clear();
        FieldMapNote::leave(fields, 9);
        EXPECT_EQ(FieldMapNote::matches(fields, 9), !c.opens) << c.what;
    }
}

TEST(FieldMap, ReadingKeepsTheNote)
{
    FieldMap fields = noted(3);
    // Reading has to go through a const reference: on the non-const map `begin`, `at` and `find`
    // would pick the overloads that open it.
    const FieldMap& view = fields;
    std::string seen;
    for (const auto& [key, value] : view)
        seen += key + value;
    // The loop gives "a1b2", then come "1" and "2" for the two values, "1" for the count, "2" for
    // the size and "2" for the last `at`, together "a1b212122".
    seen += view.at("a") + view.find("b")->second + std::to_string(view.count("a")) +
            std::to_string(view.size()) + static_cast<const Map&>(view).at("b");
    EXPECT_EQ(seen, "a1b212122");
    EXPECT_TRUE(view.contains("a"));
    EXPECT_TRUE(view == (Map{{"a", "1"}, {"b", "2"}}));
    EXPECT_TRUE(FieldMapNote::matches(fields, 3));
    EXPECT_FALSE(FieldMapNote::matches(fields, 4));
    // Zero is an ordinary note value, so a map without a note must not match it either.
    EXPECT_FALSE(FieldMapNote::matches(FieldMap(), 0)) << "no note is never a match";
}

TEST(FieldMap, CopiesStartClosedAndMovesTakeTheNoteAlong)
{
    FieldMap open = noted(5);
    // The write through `operator[]` both drops note 5 and opens the map, which is what the copy
    // must not inherit.
    open["a"] = "x";

    FieldMap copy(open);
    EXPECT_EQ(copy, open);
    EXPECT_FALSE(FieldMapNote::matches(copy, 5));
    FieldMapNote::leave(copy, 6);
    EXPECT_TRUE(FieldMapNote::matches(copy, 6)) << "nothing points into a fresh copy";

    // Whatever pointed into the moved contents now points into the new owner.
    std::string& kept = open["a"];
    // Moving a std::map hands its nodes over, so `kept` stays a valid reference and now reaches
    // into `moved`. The open mark has to travel with the contents.
    FieldMap moved(std::move(open));
    FieldMapNote::leave(moved, 7);
    EXPECT_FALSE(FieldMapNote::matches(moved, 7));
    kept = "written later";
    EXPECT_EQ(moved.at("a"), "written later");

    FieldMap self = noted(10);
    FieldMap& same = self;
    // The alias makes this a move onto itself. Both fields and note 10 have to survive it, so the
    // assignment may not empty its source first.
    self = std::move(same);
    EXPECT_EQ(self.size(), 2u) << "moved onto itself";
    EXPECT_TRUE(FieldMapNote::matches(self, 10));

    FieldMap closed = noted(11);
    FieldMap target;
    target = std::move(closed);
    EXPECT_TRUE(FieldMapNote::matches(target, 11));
    // The source has lost its contents, so it must lose the note that described them too.
    EXPECT_FALSE(FieldMapNote::matches(closed, 11));

    FieldMap left = noted(12);
    FieldMap right = noted(13);
    right["b"] = "y";
    // Only `right` was opened by the write. After the swap it holds the untouched contents with
    // note 12, while `left` holds "y" and refuses note 14.
    swap(left, right);
    EXPECT_TRUE(FieldMapNote::matches(right, 12));
    EXPECT_EQ(left.at("b"), "y");
    FieldMapNote::leave(left, 14);
    EXPECT_FALSE(FieldMapNote::matches(left, 14)) << "the open contents went to the left";
}

}  // namespace
}  // namespace Pelora
