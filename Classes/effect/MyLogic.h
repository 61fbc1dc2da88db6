#pragma once

#include <string>
#include <vector>

#include "logic/Logic_1.h"
#include "logic/Logic_10.h"
#include "logic/Logic_11.h"
#include "logic/Logic_2.h"
#include "logic/Logic_3.h"
#include "logic/Logic_4.h"
#include "logic/Logic_6.h"
#include "tool/OperateLogic_rect.h"

namespace studio {
class CreateDynamic;
}

// The game's operation logics. Each registers under its class name when the program loads; the
// tools tables name them in their "logic" column.

// ---- Bubbles on the pixels of one bone ----

// Makes a bubble (the bean's target picture) wherever the finger passes over an opaque pixel of
// the bone's picture, at most 151 at a time. The area is taken at the bone's rest scale.
class MyLogic_1 : public studio::Logic_3 {
public:
    static constexpr size_t kMaxBubbles = 151;

    static studio::CreateDynamic* MyLogic_1gd;
    static MyLogic_1* createRuntime();

    void dataRefresh() override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    virtual void createBubbles(const eng::Vec2& point);
};

// As MyLogic_1, with the area at the picture's own size and no limit on the bubbles.
class MyLogic_5 : public studio::Logic_3 {
public:
    static studio::CreateDynamic* MyLogic_5gd;
    static MyLogic_5* createRuntime();

    void dataRefresh() override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    virtual void createBubbles(const eng::Vec2& point);
};

// ---- Bubble removers ----

// The washer: paints the bone as the stock washer does and, while the finger is down, washes away
// every 0.1 s (ten at most a tick) the bubbles it was handed whose drawn box the finger's path
// crossed since the last tick.
class MyLogic_2 : public studio::Logic_2 {
public:
    static constexpr float kCheckInterval = 0.1f;
    static constexpr int kMaxRemovals = 10;

    static studio::CreateDynamic* MyLogic_2gd;
    static MyLogic_2* createRuntime();

    bool init() override;
    void dataRefresh() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    void touchEnd(const eng::Vec2& point) override;
    // Every bubble fades out in 0.1 s and goes; the list is emptied at once.
    void clearResults() override;

    void checkBubbles(float dt);
    // The finger's path from the last completed check to the point meets the node's drawn box.
    bool isCrossRect(const eng::Node* node, const eng::Vec2& point) const;
    // Takes the nodes of the list that it does not hold yet, then empties the list.
    void addNode(std::vector<eng::Node*>& list);
    // Takes over every bubble another logic made, so that logic may make new ones.
    void addNode(studio::OperateLogic* maker);

    const eng::Vec2& getCurrentPoint() const { return _current; }

private:
    eng::Vec2 _current;
    eng::Vec2 _checkedTo;
};

// The stock bubble remover, checking every 0.1 s.
class MyLogic_e4 : public studio::Logic_4 {
public:
    static constexpr float kCheckInterval = 0.1f;

    static studio::CreateDynamic* MyLogic_e4gd;
    static MyLogic_e4* createRuntime();

    bool init() override;
    void touchDown(const eng::Vec2& point) override;
};

// ---- Named areas ----

// Areas of the bones listed in the bean's bone name ("{a,b}"); every move over one reports
// "logic_done" with the area's name (the first in name order where areas overlap).
class MyLogic_3 : public studio::OperateLogic_rect {
public:
    static studio::CreateDynamic* MyLogic_3gd;
    static MyLogic_3* createRuntime();

    bool init() override;
    // No particle: these tools show none.
    void dataRefresh() override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
};

// Every move over a part hides it at once and reports it.
class MyLogic_e6 : public studio::Logic_6 {
public:
    static studio::CreateDynamic* MyLogic_e6gd;
    static MyLogic_e6* createRuntime();

    bool init() override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
};

// Rubs a part away in five steps: every 22nd move over the parts takes 51 off the opacity of the
// part under the finger, with a burst of the bean's particle, and reports it.
class Logic_8_s : public studio::OperateLogic_rect {
public:
    static constexpr int kMovesPerStep = 22;
    static constexpr int kOpacityStep = 51;

    static studio::CreateDynamic* Logic_8_sgd;
    static Logic_8_s* createRuntime();

    bool init() override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;

    int getHitCount() const { return _hitCount; }

private:
    int _hitCount = 0;
};

// ---- Painting ----

// Makeup paint that replaces the canvas pixels along the stroke with the colour picture
// "makeup/<targetPath>/<index>.png". A colour chosen through updateIndex(int) counts at once, even
// in the middle of a stroke.
class MyLogic_4 : public studio::Logic_10 {
public:
    static studio::CreateDynamic* MyLogic_4gd;
    static MyLogic_4* createRuntime();

    bool init() override;
    using Logic_10::updateIndex;
    virtual void updateIndex(int index);
};

// Makeup paint laid over what is on the canvas (premultiplied over), with the bean's brush picture
// set again at every touch down. Not a MyLogic_4: the makeup scene's colour routing skips it.
class MyLogic_4_s : public studio::Logic_10 {
public:
    static studio::CreateDynamic* MyLogic_4_sgd;
    static MyLogic_4_s* createRuntime();

    bool init() override;
    void touchDown(const eng::Vec2& point) override;
    using Logic_10::updateIndex;
    virtual void updateIndex(int index);
};

// As MyLogic_4_s, blended by the paint's own alpha, so translucent colours stay light.
class MyLogic_4_s_alpha : public studio::Logic_10 {
public:
    static studio::CreateDynamic* MyLogic_4_s_alphagd;
    static MyLogic_4_s_alpha* createRuntime();

    bool init() override;
    void touchDown(const eng::Vec2& point) override;
    using Logic_10::updateIndex;
    virtual void updateIndex(int index);
};

// A trail of the bean's target picture that fades away (0.3 s) each time the finger lifts.
class MyLogic_e1 : public studio::Logic_1 {
public:
    static constexpr float kFadeSeconds = 0.3f;

    static studio::CreateDynamic* MyLogic_e1gd;
    static MyLogic_e1* createRuntime();

    bool init() override;
    void touchEnd(const eng::Vec2& point) override;
    void clearResults() override;
};

// The eraser over the painted bones listed in the bean's bone name; every lift reports
// "logic_done" with that list, whether or not anything was painted.
class MyLogic_11 : public studio::Logic_11 {
public:
    static studio::CreateDynamic* MyLogic_11gd;
    static MyLogic_11* createRuntime();

    bool init() override;
    void touchEnd(const eng::Vec2& point) override;
};

// The area and bubble logics registered here, in order of registration.
std::vector<std::string> myLogicNames();
// The painting logics registered here, in order of registration.
std::vector<std::string> myPaintLogicNames();
