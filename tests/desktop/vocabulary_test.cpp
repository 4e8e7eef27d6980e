// The layout keywords of the shared vocabulary (what the style checker accepts) against what the
// view's layout rules do with them: every listed word has its own effect, and a word outside the
// list falls back to the default, which is why the checker warns about it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "desktop/view.h"
#include "model/vocabulary.h"

namespace Pelora::Desktop {
namespace {

std::span<const std::string_view> keywords_of(std::string_view attribute)
{
    for (const auto& set : Vocabulary::keyword_attributes())
        if (set.attribute == attribute)
            return set.keywords;
    return {};
}

TEST(Vocabulary, EachDirectionRunsItsOwnWay)
{
    std::set<int> seen;
    for (const auto word : keywords_of("Layout.Direction"))
        seen.insert(static_cast<int>(direction_for(std::string(word)).direction));
    EXPECT_EQ(seen.size(), keywords_of("Layout.Direction").size());
    EXPECT_EQ(direction_for("Colum").direction, direction_for("Column").direction);
}

TEST(Vocabulary, EachAlignmentPlacesItsOwnWayAndOthersCentre)
{
    for (const bool horizontal : {false, true}) {
        std::set<int> seen;
        for (const auto word : keywords_of("Layout.Align"))
            seen.insert(static_cast<int>(alignment_for(horizontal, cross_align_of(std::string(word)))));
        EXPECT_EQ(seen.size(), keywords_of("Layout.Align").size()) << horizontal;
        EXPECT_EQ(alignment_for(horizontal, cross_align_of("Strech")),
                  alignment_for(horizontal, cross_align_of("Center")))
            << horizontal;
    }
}

TEST(Vocabulary, EachJustificationSpacesItsOwnWay)
{
    std::set<std::pair<int, int>> seen;
    for (const auto word : keywords_of("Layout.Justify")) {
        const SpacerFactors factors = spacer_factors(false, false, justify_of(std::string(word)));
        seen.insert({factors.leading, factors.trailing});
    }
    EXPECT_EQ(seen.size(), keywords_of("Layout.Justify").size());
    const SpacerFactors unknown = spacer_factors(false, false, justify_of("Begin"));
    const SpacerFactors centre = spacer_factors(false, false, justify_of("Center"));
    EXPECT_EQ(std::make_pair(unknown.leading, unknown.trailing),
              std::make_pair(centre.leading, centre.trailing));
}

}  // namespace
}  // namespace Pelora::Desktop
