#include "SceneInspector.h"

#include "armature/Bone.h"
#include "node/Label.h"
#include "node/ProgressTimer.h"
#include "node/Sprite.h"
#include "platform/FileUtils.h"
#include "render/Texture2D.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Text.h"

#include <cmath>

#include "node/Node.h"

namespace host {

namespace {

// Rounding keeps dumps readable and free of float noise from matrix products.
double rounded(double v) {
    // 1.23456 becomes 1235 after scaling and rounding, then 1.235; -0.0004 rounds to -0.0, which
    // the next line turns into 0.0.
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0.0" in the trace
}

nlohmann::ordered_json pair(double a, double b) {
    return nlohmann::ordered_json::array({rounded(a), rounded(b)});
}

// Children below z 0 draw before their parent and the others after it, so the node tests itself
// between the two loops. Each later match overwrites `found`. The split relies on the children
// being sorted by z.
void findLastDrawn(eng::Node* node, const std::string& name, eng::Node*& found) {
    if (!node->isVisible()) return;  // a hidden node hides its subtree
    const auto& kids = node->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) findLastDrawn(kids[i], name, found);
    if (node->getName() == name) found = node;
    for (; i < kids.size(); ++i) findLastDrawn(kids[i], name, found);
}

// The picture's path as the game names it: relative to the asset root, so dumps do not depend on
// where the pack was built. Render-texture pictures have no path.
std::string assetName(const eng::Texture2D* texture) {
    if (!texture) return {};
    const std::string& path = texture->getPath();
    std::string root = eng::FileUtils::getInstance()->getAssetRoot();
    if (!root.empty() && root.back() != '/') root += '/';
    if (!root.empty() && path.compare(0, root.size(), root) == 0) return path.substr(root.size());
    return path;
}

const eng::Texture2D* shownPicture(const eng::Node* node) {
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) return sprite->getTexture();
    if (auto* image = dynamic_cast<const eng::ui::ImageView*>(node)) return image->getTexture();
    if (auto* button = dynamic_cast<const eng::ui::Button*>(node)) return button->getTextureNormal();
    if (auto* box = dynamic_cast<const eng::ui::CheckBox*>(node)) return box->getTextureBackground();
    return nullptr;
}

}  // namespace

nlohmann::ordered_json SceneInspector::dump(const eng::Node* node) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    const eng::Node* parent = node->getParent();
    eng::Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    j["class"] = node->getClassName();
    j["name"] = node->getName();
    j["tag"] = node->getTag();
    j["z"] = node->getLocalZOrder();
    j["position"] = pair(node->getPositionX(), node->getPositionY());
    j["world"] = pair(world.x, world.y);
    j["size"] = pair(node->getContentSize().width, node->getContentSize().height);
    j["anchor"] = pair(node->getAnchorPoint().x, node->getAnchorPoint().y);
    j["scale"] = pair(node->getScaleX(), node->getScaleY());
    j["rotation"] = rounded(node->getRotation());
    j["visible"] = node->isVisible();
    j["opacity"] = node->getOpacity();
    // What a text shows, so scripts can read labels as a player would.
    if (auto* text = dynamic_cast<const eng::ui::Text*>(node))
        j["text"] = text->getString();
    else if (auto* label = dynamic_cast<const eng::Label*>(node))
        j["text"] = label->getString();
    // Which picture a node shows, so scripts can tell what a bone, cell or sprite wears.
    if (const eng::Texture2D* picture = shownPicture(node)) j["file"] = assetName(picture);
    if (auto* bone = dynamic_cast<const eng::Bone*>(node)) j["display"] = bone->getDisplayIndex();
    // How far a progress timer shows its picture, 0..100.
    if (auto* timer = dynamic_cast<const eng::ProgressTimer*>(node))
        j["percentage"] = rounded(timer->getPercentage());
    if (auto* box = dynamic_cast<const eng::ui::CheckBox*>(node)) j["selected"] = box->isSelected();
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const eng::Node* c : node->getChildren()) children.push_back(dump(c));
    j["children"] = std::move(children);
    return j;
}

eng::Node* SceneInspector::frontMostVisible(eng::Node* root, const std::string& name) {
    eng::Node* found = nullptr;
    if (root) findLastDrawn(root, name, found);
    return found;
}

eng::Vec2 SceneInspector::worldCentre(const eng::Node* node) {
    // A bone has no size of its own: aim at the picture it shows.
    if (auto* bone = dynamic_cast<const eng::Bone*>(node)) {
        eng::Rect box = bone->getDisplayWorldBoundingBox();
        if (box.size.width > 0 || box.size.height > 0) return {box.getMidX(), box.getMidY()};
    }
    const eng::Size& s = node->getContentSize();
    eng::Rect box = node->getNodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
    return {box.getMidX(), box.getMidY()};
}

}  // namespace host
