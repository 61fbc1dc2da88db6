#pragma once

#include <string>
#include <vector>

namespace studio {

// Music and effects with the player's stored switches. While sound is off nothing plays; the
// music asked for meanwhile starts when sound comes back.
class CMAudioUtil {
public:
    // Reads the stored switches (declared once, with their defaults).
    static void loadAudioConfig();
    static bool getAudioState();
    static bool isMusicOn();
    static bool isEffectOn();
    static bool isVoiceOn();
    // Turns all sound off or on and stores the switches.
    static void switchAllAudio();
    static void setMusicOn(bool on);
    static void setEffectOn(bool on);
    static void setVoiceOn(bool on);

    // Looping music; the file already playing goes on rather than restarting.
    static void playBackGroundMusic(const std::string& path);
    static void stopBackGroundMusic();
    // 0 while sound is off.
    static unsigned int playEffect(const std::string& path, bool loop = false);
    static unsigned int playRandomEffect(const std::vector<std::string>& paths);
    static void stopEffectBySoundId(unsigned int id);
    static void stopAllEffect();

    // The stored keys, for tests and tools.
    static const char* const kKeyAll;
    static const char* const kKeyMusic;
    static const char* const kKeyEffect;
    static const char* const kKeyVoice;
};

}  // namespace studio
