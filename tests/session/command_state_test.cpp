/*
 * Drives one CommandState through open, vectorize and join, with a reopen from each of the last
 * two states, and compares the whole list of enabled commands at each checkpoint, so an extra
 * command fails as a missing one does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/command_state.h"

namespace mz {
namespace {

// The enabling of the window's commands through the four states of one file.
TEST(CommandState, FollowsTheStatesOfOneFile) {
    using C = Command;
    // The expected lists below must follow this order, because ElementsAre compares by position.
    // Complete and Elevate are not in it, so their enabling cannot affect the result.
    const std::vector<C> all = {C::Open, C::Save,      C::Repair, C::ThinAuto,
                                C::Thin, C::Vectorize, C::Join,   C::SaveRaster};
    auto enabledSet = [&](const CommandState& s) {
        std::vector<C> on;
        for (C c : all)
            if (s.enabled(c)) on.push_back(c);
        return on;
    };
    CommandState s;
    EXPECT_THAT(enabledSet(s), testing::ElementsAre(C::Open));
    s.afterOpen();
    EXPECT_THAT(enabledSet(s),
                testing::ElementsAre(C::Open, C::Repair, C::ThinAuto, C::Thin, C::Vectorize, C::SaveRaster));
    s.atVectorizeStart();
    s.afterVectorize();
    EXPECT_THAT(enabledSet(s), testing::ElementsAre(C::Open, C::Save, C::Join, C::SaveRaster));
    // The reopen runs on a copy, so s stays in state 3 for the join below.
    CommandState reopened3 = s;
    reopened3.afterOpen();  // from state 3: save and join stay enabled
    EXPECT_THAT(enabledSet(reopened3), testing::ElementsAre(C::Open, C::Save, C::Repair, C::ThinAuto, C::Thin,
                                                            C::Vectorize, C::Join, C::SaveRaster));
    s.atJoinStart();
    EXPECT_THAT(enabledSet(s), testing::ElementsAre(C::Open, C::Save, C::SaveRaster));
    s.afterOpen();  // from state 4: join stays disabled
    EXPECT_THAT(enabledSet(s),
                testing::ElementsAre(C::Open, C::Save, C::Repair, C::ThinAuto, C::Thin, C::Vectorize, C::SaveRaster));
    // Join is disabled here, so the optional holds a reason and can be dereferenced; an enabled
    // command gives none.
    EXPECT_FALSE(s.whyDisabled(C::Join)->empty());
    EXPECT_FALSE(s.whyDisabled(C::Open).has_value());
}

}  // namespace
}  // namespace mz
