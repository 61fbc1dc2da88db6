#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/CSVParse.h"
#include "table/FrameWorkHelper.h"

using namespace studio;

namespace {

TEST(CSVParseTest, QuotedCellsShortRowsAndColumnsByName) {
    CSVParse csv;
    ASSERT_TRUE(
        csv.parseText("tag,boneName,dragPoint\r\n"
                      "1,\"{eye_mask_1,eye_mask_2}\",\"10,20\"\r\n"
                      "2\n"
                      "\n"
                      "3,\"say \"\"hi\"\"\",x\n"));
    EXPECT_EQ(csv.getRows(), 3u);
    EXPECT_EQ(csv.getData(0, "boneName"), "{eye_mask_1,eye_mask_2}");
    EXPECT_EQ(csv.getData(0, "dragPoint"), "10,20");
    EXPECT_EQ(csv.getData(1, "tag"), "2");
    EXPECT_EQ(csv.getData(1, "dragPoint"), "");  // short row
    EXPECT_EQ(csv.getData(2, 1), "say \"hi\"");
    EXPECT_EQ(csv.findColsByName("missing"), -1);
    EXPECT_EQ(csv.getData(0, "missing"), "");
    EXPECT_EQ(csv.getData(9, 0), "");
    EXPECT_FALSE(csv.parseText("\n\n"));
}

TEST(FrameWorkHelperTest, SplitsBraceLists) {
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"{a,b,c}", true, {"a", "b", "c"}},
        {" { eye_l , eye_r } ", true, {"eye_l", "eye_r"}},
        {"{}", true, {}},
        {"face", false, {}},
        {"{a,{b}}", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        // Starts with an old item so that a refused text must also empty the output, not just
        // return false.
        std::vector<std::string> out{"stale"};
        EXPECT_EQ(FrameWorkHelper::splitWithForm(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.items) << c.text;
    }
}

}  // namespace
