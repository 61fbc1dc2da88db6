#pragma once

#include <string>

namespace eng {
class Armature;
class Bone;
class Node;
}  // namespace eng

namespace studio {

// Bone display changes the model layers share.
class ModelBones final {
public:
    // The armature of an export read afresh: an entry of the same file left in the armature data
    // is dropped first, so the export's current bones are the ones used. The export stays loaded
    // (the owner removes it). Null when the armature cannot be made.
    static eng::Armature* loadArmature(const std::string& exportFile, const std::string& name);
    // The bone shows display 0 with the picture: a sprite display takes the picture's frame;
    // anything else (none, a canvas) gives way to a new sprite of the picture when addWhenNoSkin.
    // False, changing nothing, for a picture that cannot be loaded.
    static bool changeSkin(eng::Bone* bone, const std::string& picture, bool addWhenNoSkin);
    // Shown: opacity 255; hidden: 0. A bone without a display is left alone.
    static void setShown(eng::Bone* bone, bool shown);
    // Runs a fade of the bone's display with the display entered for it (a bone's display is not
    // entered with the armature) and left again after, when the fade entered it.
    static void fadeDisplay(eng::Bone* bone, float seconds, bool in);

    // Items on the model: for part 1, 2, ... the bone "<category>_<part>" (stopping at the first the
    // model lacks) takes "<root>/<category>/<item>_<part>.png", for part 1 else "<item>.png". A
    // part without a picture shows no display when hideMissingFirst (part 1) or hideMissingLater
    // (the others) says so, else stays as it was. Unused textures are purged. True when a bone
    // was found.
    static bool putOnItem(eng::Armature* model, const std::string& root, const std::string& category,
                          long item, bool hideMissingFirst, bool hideMissingLater, bool addWhenNoSkin);
};

}  // namespace studio
