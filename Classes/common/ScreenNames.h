#pragma once

// The analytics screen names of the scenes, one table for them all; each scene sends its own
// when its entry transition has finished.
namespace screen_names {
inline constexpr const char* kHome = "quellan_character";
inline constexpr const char* kMakeup = "quellan_core_makeup";
inline constexpr const char* kHiddenObject = "quellan_minigame_hidd";
inline constexpr const char* kTiara = "quellan_minigame_tiaramake";
inline constexpr const char* kPhoto = "quellan_core_photo";
inline constexpr const char* kDressUp = "quellan_core_dressup";
inline constexpr const char* kSpa = "quellan_core_spa";
inline constexpr const char* kStreet = "quellan_street";
}  // namespace screen_names
