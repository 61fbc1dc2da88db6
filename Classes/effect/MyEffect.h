#pragma once

#include "tool/Effect.h"

namespace studio {
class CreateDynamic;
class Tool;
}  // namespace studio

// The game's own tool state effects. Tools tables name them by class name; each registers under
// that name when the program loads, and nothing else refers to the classes. They change only the
// look of a tool, its action lock and which tool is the active one.

// Default: all three pictures shown, the select picture laid over the use picture.
class DefaultShadow_8 final : public studio::Effect {
public:
    static studio::CreateDynamic* DefaultShadow_8gd;
    static DefaultShadow_8* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Default: as DefaultShadow_8, then a hop of the use and select pictures every 7 s.
class DefaultShadow_8_action final : public studio::Effect {
public:
    static studio::CreateDynamic* DefaultShadow_8_actiongd;
    static DefaultShadow_8_action* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Default: builds the two mask halves of the next picture set (1 to 4, round and round).
class DefaultEyeMask final : public studio::Effect {
public:
    static studio::CreateDynamic* DefaultEyeMaskgd;
    static DefaultEyeMask* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Using: the use picture goes to the finger and the touched half is picked up.
class UsingEyeMask final : public studio::Effect {
public:
    static studio::CreateDynamic* UsingEyeMaskgd;
    static UsingEyeMask* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// After: the use picture goes home hidden and both halves are shown again.
class AfterEyeMask final : public studio::Effect {
public:
    static studio::CreateDynamic* AfterEyeMaskgd;
    static AfterEyeMask* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Click: the opaque halves hop; the tool stays locked until they land.
class ClickEyeMask final : public studio::Effect {
public:
    static studio::CreateDynamic* ClickEyeMaskgd;
    static ClickEyeMask* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Default: the normal picture pulses, for a "next" control.
class DefaultNext_Scale final : public studio::Effect {
public:
    static studio::CreateDynamic* DefaultNext_Scalegd;
    static DefaultNext_Scale* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// After: back to the normal look, unless the tool stays active (the sticky held look).
class AfterShadow final : public studio::Effect {
public:
    static studio::CreateDynamic* AfterShadowgd;
    static AfterShadow* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Using: the first use makes the tool active in the held look; a use that starts on the active
// tool itself releases it; a stray touch handed to it (flag true) changes nothing.
class UsingShadow final : public studio::Effect {
public:
    static studio::CreateDynamic* UsingShadowgd;
    static UsingShadow* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};

// Click: the held look, shown at once.
class ClickShadow final : public studio::Effect {
public:
    static studio::CreateDynamic* ClickShadowgd;
    static ClickShadow* createRuntime();
    void execute(studio::Tool* tool, bool flag) override;
};
