#pragma once

#include <gtest/gtest.h>

#include "app/SceneController.h"
#include "node/Scene.h"
#include "pop/PopDialog.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"

namespace testing_support {

// A game scene on the pack at the design size: no dialog left over from another test and no
// route pending.
class SceneFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        studio::CMVisibleRect::setupVisibleRect(640, 960);
        studio::PopDialog::clearDialog();
        SceneController::getInstance()->setNextScene(nullptr);
    }
    void TearDown() override {
        studio::PopDialog::clearDialog();
        EngineFixture::TearDown();
    }

    // Runs the scene a game scene's createScene made and gives its layer (null when it is not a T).
    template <class T>
    T* runLayerOf(eng::Scene* scene) {
        if (!scene) return nullptr;
        runScene(scene);
        return scene->getChildren().empty() ? nullptr : dynamic_cast<T*>(scene->getChildren().at(0));
    }
};

}  // namespace testing_support
