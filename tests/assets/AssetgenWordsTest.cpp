#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Manifest.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetgenWords, APictureSaysWhatItIsFromItsPath) {
    struct Case {
        const char* name;
        const char* word;
    };
    const Case cases[] = {
        {"content/home/home1_btn_right.png", "Yes"},
        {"content/home/home1_btn_delete.png", "No"},
        {"content/designcrown/public_btn_back.png", "Back"},
        {"studio/ui/studio_ui/public/public_btn_home.png", "Home"},
        {"content/hidd/public_btn_map.png", "Map"},
        {"studio/ui/studio_ui/public/public_btn_reward.png", "Gift"},
        {"content/bg/loading/loading_make.jpg", "Makeup"},
        {"content/bg/show_bg_3.jpg", "Photo"},
        {"content/home/box.png", "Sign here"},
        {"content/home/box1.png", ""},  // a whole name, not a prefix
        {"content/makeup/hair/icon/3.png", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(assetgen::Manifest::defaultWord(c.name), c.word) << c.name;
}

TEST(AssetgenWords, AnEntrysWordReplacesTheTableAndFollowsItsFamily) {
    const fs::path dir = fs::temp_directory_path() / ("assetgen-words-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "m.json";
    std::ofstream(file) << R"({"pictures": [
        {"name": "content/home/home1_btn_right.png", "size": [10, 10], "word": "OK"},
        {"name": "content/x/door{i}.png", "each": {"i": "1..2"}, "size": [10, 10], "word": "Door {i}"},
        {"name": "content/home/home1_btn_delete.png", "size": [10, 10]},
        {"name": "content/home/pen_brush.png", "size": [10, 10], "shape": "soft"},
        {"name": "content/bad.png", "size": [10, 10], "word": 3}
    ]})";
    assetgen::Manifest m;
    m.loadFile(file, "m.json");
    fs::remove_all(dir);
    ASSERT_EQ(m.pictures().size(), 5u);
    const char* words[] = {"OK", "Door 1", "Door 2", "No", ""};  // a soft brush carries no text
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(m.pictures()[i].word, words[i]) << m.pictures()[i].name;
    EXPECT_NE(m.pictures()[0].key, m.pictures()[2].key);
    ASSERT_EQ(m.errors().size(), 1u);
    EXPECT_NE(m.errors()[0].find("\"word\" is a string"), std::string::npos) << m.errors()[0];
}

}  // namespace
