#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "Manifest.h"

namespace {

namespace fs = std::filesystem;

assetgen::Manifest load(const std::string& pictures) {
    const fs::path dir = fs::temp_directory_path() / ("assetgen-manifest-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "m.json") << "{\"pictures\": [" << pictures << "]}";
    assetgen::Manifest m;
    m.loadFile(dir / "m.json", "m.json");
    fs::remove_all(dir);
    return m;
}

TEST(AssetgenManifest, EncodingAndBackdropFollowTheEntryAndRefuseAlphaInAJpeg) {
    struct Case {
        const char* entry;
        bool jpeg;
        int backdropAlpha;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"name": "a/veil.jpg", "encoding": "png", "size": [10, 10], "box": [2, 2, 6, 6], "backdrop": "#ffffff60"})",
         false, 0x60, ""},
        {R"({"name": "a/flat.png", "encoding": "jpeg", "size": [10, 10]})", true, 0, ""},
        {R"({"name": "a/full.jpg", "size": [10, 10], "backdrop": "#ffffff60"})", true, 0x60, ""},
        {R"({"name": "a/veil.jpg", "size": [10, 10], "box": [2, 2, 6, 6], "backdrop": "#ffffff60"})", true, 0,
         "a JPEG has no alpha"},
        {R"({"name": "a/open.jpg", "size": [10, 10], "box": [2, 2, 6, 6]})", true, 0, "a JPEG has no alpha"},
        {R"({"name": "a/b.png", "encoding": "gif", "size": [10, 10]})", false, 0, "\"encoding\" is"},
        {R"({"name": "a/b.png", "backdrop": 3, "size": [10, 10]})", false, 0, "\"backdrop\" is"},
    };
    for (const Case& c : cases) {
        const assetgen::Manifest m = load(c.entry);
        if (*c.error) {
            ASSERT_EQ(m.errors().size(), 1u) << c.entry;
            EXPECT_NE(m.errors()[0].find(c.error), std::string::npos) << m.errors()[0];
            EXPECT_TRUE(m.pictures().empty()) << c.entry;
            continue;
        }
        ASSERT_TRUE(m.errors().empty()) << m.errors()[0];
        ASSERT_EQ(m.pictures().size(), 1u) << c.entry;
        EXPECT_EQ(m.pictures()[0].jpeg, c.jpeg) << c.entry;
        EXPECT_EQ(m.pictures()[0].backdrop.a, c.backdropAlpha) << c.entry;
    }
}

TEST(AssetgenManifest, WhatChangesTheDrawingChangesTheKey) {
    // Equal keys keep the last run's file, so a backdrop or a word left out on purpose must show in it.
    const assetgen::Manifest m = load(R"(
        {"name": "a/1.png", "size": [10, 10], "box": [2, 2, 6, 6], "label": "L"},
        {"name": "a/2.png", "size": [10, 10], "box": [2, 2, 6, 6], "label": "L", "backdrop": "#00000080"},
        {"name": "a/3.png", "size": [10, 10], "box": [2, 2, 6, 6], "label": "L", "word": ""},
        {"name": "a/4.jpg", "size": [10, 10], "label": "L", "box": [0, 0, 10, 10]},
        {"name": "a/5.jpg", "size": [10, 10], "label": "L", "box": [0, 0, 10, 10], "encoding": "png"})");
    ASSERT_EQ(m.pictures().size(), 5u);
    const auto& p = m.pictures();
    EXPECT_FALSE(p[0].wordless);
    EXPECT_TRUE(p[2].wordless);
    EXPECT_NE(p[0].key, p[1].key) << "backdrop";
    EXPECT_NE(p[0].key, p[2].key) << "no word on purpose";
    EXPECT_NE(p[3].key, p[4].key) << "encoding";
}

}  // namespace
