#pragma once

// The card list the model and view benchmarks bind to their "cards" list, so that both measure
// the same entries.

#include <string>
#include <vector>

#include "model/app.h"

// `count` cards, each with a title, a subtitle, a badge and every third one done.
inline std::vector<Pelora::ListEntry> card_entries(int count)
{
    std::vector<Pelora::ListEntry> cards;
    for (int i = 0; i < count; ++i) {
        cards.push_back({"c" + std::to_string(i),
                         {{"title", "Card number " + std::to_string(i)},
                          {"subtitle", "A subtitle long enough to leave the small string buffer"},
                          {"badge", std::to_string(i % 7)},
                          {"done", i % 3 == 0 ? "1" : "0"}}});
    }
    return cards;
}
