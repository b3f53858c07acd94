// Widgets, popups and the scene bases on screen: layout and relayout, popups over a scene, the
// back button and the scrolling text page, with stepped frames and injected touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/extensions/CCControlSlider.h"
#include "engine/files/CCUserDefault.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/rendering/CCImage.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_popup.h"
#include "game/frontend/ui_scene.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace {

using frontend_test::FrontendTest;

// A scene holding every kind of widget.
class GALLERY : public UI_SCENE {
public:
    static GALLERY* make() {
        auto* scene = new GALLERY();
        if (!scene->build()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }

    bool build() {
        if (!init_with_background("bg_01.jpg")) return false;
        add_back_button();
        title = add_label(UI_LAYOUT_TOP | UI_LAYOUT_COLUMN, 0, 77, 0, 0, "Every Widget", 120, {255, 255, 255});
        button = add_text_button("btn_rect_02.png", UI_LAYOUT_TOP | UI_LAYOUT_COLUMN | UI_LAYOUT_LEFT, 0, 300, 926,
                                 216, this, menu_selector(GALLERY::pressed), "PRESS ME", 80);
        picture = add_image_with_text("btn_rect_03.png", UI_LAYOUT_TOP | UI_LAYOUT_COLUMN | UI_LAYOUT_LEFT, 0, 560,
                                      366, 216, "IMAGE", 80);
        frame = add_frame("txt_box_01_inactive.png", UI_LAYOUT_TOP, 180, 820, 1000, 196);
        box = add_text_box("txt_box_01.png", UI_LAYOUT_TOP, 200, 1100, 900, 118, 8, "Email", 80);
        std::vector<std::string> ticks;
        for (int i = 0; i <= 10; ++i) ticks.push_back(std::to_string(i));
        slider = add_slider("sa_img_slider.png", "sa_img_slider_width.png", "sa_img_slider_bar.png",
                            "btn_circle_02.png", 320, 1500, 1920, 174.754f, "Music", 80, ticks, 6);
        list = add_scroll_view(UI_LAYOUT_TOP, 1400, 260, 900, 1000);
        if (list != nullptr) {
            // Rows are plain menu items placed in the list's own space.
            const float row_width = list->get_view()->getViewSize().width;
            for (int i = 0; i < 12; ++i) {
                q2d::CCMenuItemImage* row = q2d::CCMenuItemImage::create("btn_rect_02.png", "btn_rect_02_pressed.png");
                if (row == nullptr) continue;
                const float scale = 0.8f * row_width / row->getContentSize().width;
                row->setScale(scale);
                row->setPosition(q2d::CCPoint(row_width / 2, (0.6f + 1.2f * float(11 - i)) * scale * row->getContentSize().height));
                q2d::CCLabelTTF* text = q2d::CCLabelTTF::create(("ROW " + std::to_string(i + 1)).c_str(), UI_FONT_NAME, 80);
                text->setPosition(q2d::CCPoint(row->getContentSize().width / 2, row->getContentSize().height / 2));
                row->addChild(text);
                list->add_item(row);
            }
            list->set_clipping_to_bounds(true);
            list->set_item_count(12);
            list->update_content_size();
            list->set_content_offset(q2d::CCPoint(list->max_container_offset().x, list->min_container_offset().y));
        }
        return title && button && picture && frame && box && slider && list;
    }

    void on_window_size_changed(const q2d::CCSize&) override { ++size_changes; }
    void on_back() override { ++backs; }
    void pressed(q2d::CCObject*) { ++presses; }
    void popup_pressed() { ++popup_presses; }
    void outside() { ++outsides; }

    UI_LABEL* title = nullptr;
    UI_BUTTON* button = nullptr;
    UI_BUTTON* picture = nullptr;
    UI_SCALE_9_SPRITE* frame = nullptr;
    UI_TEXTBOX* box = nullptr;
    UI_SLIDER* slider = nullptr;
    UI_SCROLL_VIEW* list = nullptr;
    int size_changes = 0;
    int backs = 0;
    int presses = 0;
    int popup_presses = 0;
    int outsides = 0;
};

class FrontendScenesTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        if (IsSkipped()) return;
        scene = q2d::CCScene::create();
        scene->retain();
        gallery = GALLERY::make();
        ASSERT_NE(gallery, nullptr);
        scene->addChild(gallery);
        scene->onEnter();
    }
    void TearDown() override {
        if (scene != nullptr) {
            scene->onExit();
            scene->cleanup();
            scene->release();
        }
        FrontendTest::TearDown();
    }

    static void expect_at(q2d::CCNode* node, const q2d::CCRect& r, const char* what) {
        EXPECT_NEAR(node->getPositionX(), r.origin.x, 0.01f) << what;
        EXPECT_NEAR(node->getPositionY(), r.origin.y, 0.01f) << what;
    }

    void expect_laid_out() {
        UI_SCENE& host = *gallery;
        expect_at(gallery->button, ui_item_layout_rect(host, *gallery->button), "button");
        expect_at(gallery->picture, ui_item_layout_rect(host, *gallery->picture), "picture");
        expect_at(gallery->title, ui_item_layout_rect(host, *gallery->title), "title");
        expect_at(gallery->frame, ui_item_layout_rect(host, *gallery->frame), "frame");
        expect_at(gallery->box, ui_item_layout_rect(host, *gallery->box), "text box");
        expect_at(gallery->slider->get_slider(), ui_item_layout_rect(host, *gallery->slider), "slider");
        expect_at(gallery->list->get_view(), ui_item_layout_rect(host, *gallery->list), "scroll view");
        const q2d::CCRect back = host.layout_rect(UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 0, 0, 142, 142);
        expect_at(gallery->get_back_button(), back, "back button");
        EXPECT_NEAR(gallery->get_back_button()->getScaleX() * gallery->get_back_button()->getContentSize().width,
                    back.size.width, 0.01f);
        const q2d::CCSize frame_size = view->getFrameSize();
        q2d::CCSprite* background = gallery->get_background();
        ASSERT_NE(background, nullptr);
        EXPECT_NEAR(background->getScaleX() * background->getContentSize().width, frame_size.width, 0.01f);
        EXPECT_NEAR(background->getScaleY() * background->getContentSize().height, frame_size.height, 0.01f);
        EXPECT_FLOAT_EQ(gallery->get_ui_scale(),
                        std::min(frame_size.width / 2560.0f, frame_size.height / 1920.0f));
    }

    q2d::CCScene* scene = nullptr;
    GALLERY* gallery = nullptr;
};

// Relative luminance of an sRGB colour, and the contrast ratio of two luminances (1 to 21).
double luminance(int r, int g, int b) {
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The scene drawn over plain white instead of its picture, read back (rows bottom first, RGBA).
std::vector<unsigned char> draw_over_white(q2d::CCScene* scene, int width, int height) {
    q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(width, height);
    if (target == nullptr) return {};
    target->beginWithClear(1, 1, 1, 1);
    scene->visit();
    target->end();
    q2d::CCImage* image = target->newCCImage(false);
    if (image == nullptr) return {};
    std::vector<unsigned char> out(image->getData(), image->getData() + 4 * image->getWidth() * image->getHeight());
    image->release();
    return out;
}

TEST_F(FrontendScenesTest, SliderTicksReadOverTheLightestPictureAsOverTheDarkest) {
    frames(1.0f / 60.0f);
    UI_SLIDER* slider = gallery->slider;
    ASSERT_EQ(slider->get_tick_count(), 11);
    gallery->get_background()->setVisible(false);
    const int width = int(view->getFrameSize().width), height = int(view->getFrameSize().height);
    for (int i = 0; i < 11; ++i) slider->get_tick(i)->setVisible(false);
    const std::vector<unsigned char> shades = draw_over_white(scene, width, height);
    for (int i = 0; i < 11; ++i) slider->get_tick(i)->setVisible(true);
    const std::vector<unsigned char> shown = draw_over_white(scene, width, height);
    ASSERT_EQ(shades.size(), size_t(4) * width * height);
    ASSERT_EQ(shown.size(), shades.size());

    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        q2d::CCLabelTTF* tick = slider->get_tick(i);
        const q2d::ccColor3B colour = tick->getColor();
        const double text = luminance(colour.r, colour.g, colour.b);
        // Over black (the darkest picture) the text is light enough by itself.
        EXPECT_GE(contrast(text, 0.0), 4.5);
        // Over white, every pixel the text covers has the dark shade behind it, and the text is
        // drawn over the shade, not under it.
        const q2d::CCRect box = tick->boundingBox();
        const q2d::CCPoint a = tick->getParent()->convertToWorldSpace(box.origin);
        const q2d::CCPoint b = tick->getParent()->convertToWorldSpace(q2d::CCPoint(box.getMaxX(), box.getMaxY()));
        int covered = 0;
        double behind = 0.0, brightest = 0.0;
        for (int y = std::max(0, int(std::min(a.y, b.y))); y < std::min(height, int(std::max(a.y, b.y)) + 1); ++y) {
            for (int x = std::max(0, int(std::min(a.x, b.x))); x < std::min(width, int(std::max(a.x, b.x)) + 1); ++x) {
                const unsigned char* p = &shades[4 * (size_t(y) * width + x)];
                const unsigned char* q = &shown[4 * (size_t(y) * width + x)];
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 90) continue;
                ++covered;
                behind = std::max(behind, luminance(p[0], p[1], p[2]));
                brightest = std::max(brightest, luminance(q[0], q[1], q[2]));
            }
        }
        ASSERT_GT(covered, 20);  // light text straight on white would hardly differ from it
        EXPECT_GE(contrast(text, behind), 4.5);
        EXPECT_GE(brightest, 0.8 * text);
    }
}

TEST_F(FrontendScenesTest, EveryWidgetFollowsAResizeInTheSameFrameAndTheSceneHearsOfItOnce) {
    frames(1.0f / 60.0f);
    EXPECT_EQ(gallery->size_changes, 0);
    expect_laid_out();
    screenshot(scene, "widgets_1920x1080.png");

    resize(1280, 1024);
    frames(1.0f / 60.0f);
    EXPECT_EQ(gallery->size_changes, 1);
    expect_laid_out();
    frames(0.5f);
    EXPECT_EQ(gallery->size_changes, 1);
    screenshot(scene, "widgets_1280x1024.png");

    // The slider's eleven ticks: the first six marked, brighter than the rest, and all light enough
    // to read on the menus' dark pictures; the thumb moves over the groove.
    ASSERT_EQ(gallery->slider->get_tick_count(), 11);
    const q2d::ccColor3B marked = gallery->slider->get_tick(5)->getColor(), rest = gallery->slider->get_tick(6)->getColor();
    EXPECT_GT(int(marked.r) + marked.g + marked.b, int(rest.r) + rest.g + rest.b);
    EXPECT_GE(int(rest.r) + rest.g + rest.b, 3 * 128);
    EXPECT_EQ(gallery->slider->get_tick(0)->getColor().r, marked.r);
    EXPECT_EQ(gallery->slider->get_tick(10)->getColor().r, rest.r);
    EXPECT_FLOAT_EQ(gallery->slider->get_value(), 1.0f);  // 5, held to the engine's range of 0 to 1
}

TEST_F(FrontendScenesTest, ScrollListShowsItsTopAndTheThumbSpansTheVisiblePart) {
    UI_SCROLL_VIEW* list = gallery->list;
    const UI_SCROLL_VIEW::SCROLL_BAR bar = list->get_scroll_bar();
    EXPECT_NEAR(bar.thumb_top.y, bar.top.y, 0.01f);
    EXPECT_GT(bar.thumb_bottom.y, bar.bottom.y);
    list->on_down_pressed(nullptr);
    const float step = list->get_view()->getContentSize().height / 12.0f;
    EXPECT_NEAR(list->get_content_offset().y, list->min_container_offset().y + step, 0.01f);
    // A click on the track below the thumb moves a whole view height, held at the end of the range.
    for (int i = 0; i < 20; ++i) list->scroll_by(list->get_view()->getViewSize().height);
    EXPECT_NEAR(list->get_content_offset().y, list->max_container_offset().y, 0.01f);
    const UI_SCROLL_VIEW::SCROLL_BAR end = list->get_scroll_bar();
    EXPECT_NEAR(end.thumb_bottom.y, end.bottom.y, 0.01f);
}

TEST_F(FrontendScenesTest, BackPressedTwiceQuicklyPopsOnce) {
    q2d::CCScene* below = q2d::CCScene::create();
    director->pushScene(below);
    director->pushScene(scene);
    const q2d::CCRect back = gallery->layout_rect(UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 0, 0, 142, 142);
    tap(back.origin.x, back.origin.y);
    tap(back.origin.x, back.origin.y);
    EXPECT_EQ(gallery->backs, 1);
    EXPECT_FALSE(gallery->get_back_button()->isEnabled());
    EXPECT_FALSE(director->isEnding());  // a second pop would have emptied the stack
}

TEST_F(FrontendScenesTest, ATooTallPopupIsScaledOntoTheScreenAndPushedUp) {
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*gallery);
    popup->add_text_button(ui_text_upper(90).c_str(), 80, nullptr, nullptr, 1);
    popup->add_slider(5, 0, 10, nullptr, nullptr, {});
    for (int i = 0; i < 12; ++i) popup->add_label(ui_text(80), 80);
    popup->add_label(ui_text_upper(117).c_str(), 120);
    popup->show(0.5f, 0.5f);
    frames(0.5f);
    EXPECT_LT(popup->get_panel_scale(), 1.0f);
    q2d::CCRect box = popup->get_panel()->boundingBox();
    EXPECT_GE(box.origin.y, -0.5f);
    EXPECT_LE(box.origin.y + box.size.height, 1080.5f);
    screenshot(scene, "popup_too_tall.png");

    // The window shrinks: the panel follows its anchors and the host's scale.
    const float scale = popup->get_panel_scale();
    resize(1280, 1024);
    frames(1.0f / 60.0f);
    EXPECT_NEAR(popup->get_panel_scale(), scale * 0.5f / 0.5625f, 1e-4f);
    EXPECT_NEAR(popup->get_panel()->getPositionX(), 640.0f, 0.01f);
    EXPECT_NEAR(popup->get_panel()->getPositionY(), 512.0f, 0.01f);
}

TEST_F(FrontendScenesTest, ATouchOutsideThePopupIsSwallowedUnlessSwallowingIsOff) {
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*gallery);
    q2d::extension::CCControlButton* ok = popup->add_text_button(
        ui_text_upper(90).c_str(), 80, callfunc_selector(GALLERY::popup_pressed), gallery, 1);
    ASSERT_NE(ok, nullptr);
    popup->add_label(ui_text(145), 80);
    popup->add_label(ui_text_upper(71).c_str(), 120);
    popup->set_outside_handler(gallery, callfunc_selector(GALLERY::outside));
    popup->show(0.5f, 0.5f);
    frames(0.5f);
    screenshot(scene, "popup.png");

    const q2d::CCPoint behind = gallery->button->getPosition();
    tap(behind.x, behind.y);
    EXPECT_EQ(gallery->outsides, 1);
    EXPECT_EQ(gallery->presses, 0);

    popup->set_swallow_touches(false);
    tap(behind.x, behind.y);
    EXPECT_EQ(gallery->outsides, 2);
    EXPECT_EQ(gallery->presses, 1);

    // The popup's own button closes it and then calls its handler, once.
    const q2d::CCPoint on_ok = ok->getParent()->convertToWorldSpace(ok->getPosition());
    tap(on_ok.x, on_ok.y);
    tap(on_ok.x, on_ok.y);
    EXPECT_EQ(gallery->popup_presses, 0);
    frames(0.5f);
    EXPECT_EQ(gallery->popup_presses, 1);
    EXPECT_TRUE(popup->get_layer() == nullptr || popup->get_layer()->getParent() == nullptr);
}

// A popup its creator still holds after the layer has gone, closed by its button or taken down
// with its scene: it has no panel to hand out (the panel went with the layer), and closing it again
// or adding to it touches nothing freed.
TEST_F(FrontendScenesTest, APopupHeldAfterItsLayerHasGoneHasNoPanel) {
    for (const bool scene_goes : {false, true}) {
        SCOPED_TRACE(scene_goes ? "its scene taken down" : "closed by its button");
        GALLERY* host = GALLERY::make();
        ASSERT_NE(host, nullptr);
        scene->addChild(host);
        std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*host);
        q2d::extension::CCControlButton* ok = popup->add_text_button(ui_text_upper(90).c_str(), 80, nullptr, nullptr, 1);
        ASSERT_NE(ok, nullptr);
        popup->add_label(ui_text(145), 80);
        popup->show(0.5f, 0.5f);
        frames(0.5f);
        ASSERT_NE(popup->get_panel(), nullptr);
        if (scene_goes) {
            host->removeFromParentAndCleanup(true);
        } else {
            const q2d::CCPoint on_ok = ok->getParent()->convertToWorldSpace(ok->getPosition());
            tap(on_ok.x, on_ok.y);
        }
        frames(0.5f);
        EXPECT_EQ(popup->get_layer(), nullptr);
        EXPECT_EQ(popup->get_panel(), nullptr);
        popup->set_buttons_enabled(true);
        popup->close();
        EXPECT_EQ(popup->add_label("late", 80), nullptr);
        if (scene_goes) continue;
        host->removeFromParentAndCleanup(true);
        frames(1.0f / 60.0f);
    }
}

TEST_F(FrontendScenesTest, TheScenesTextBoxesHideWhileAPopupLives) {
    ASSERT_TRUE(gallery->box->isVisible());
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*gallery);
    popup->add_label("Hello", 80);
    popup->show(0.5f, 0.5f);
    EXPECT_FALSE(gallery->box->isVisible());
    popup->close();
    frames(0.5f);
    // The creator still holds it: the boxes come back only when the last share goes.
    EXPECT_FALSE(gallery->box->isVisible());
    popup.reset();
    EXPECT_TRUE(gallery->box->isVisible());
}

// A layer that counts how many of it live, and whose init fails on demand.
class COUNTED_LAYER : public q2d::CCLayer {
public:
    static inline int alive = 0;
    static inline bool init_succeeds = true;
    COUNTED_LAYER() { ++alive; }
    ~COUNTED_LAYER() override { --alive; }
    bool init() { return init_succeeds && q2d::CCLayer::init(); }
};

TEST_F(FrontendTest, AMenuLayerWhoseInitFailsIsFreedAndMakesNoScene) {
    COUNTED_LAYER::alive = 0;
    COUNTED_LAYER::init_succeeds = false;
    EXPECT_EQ(ui_scene_with(ui_create_layer<COUNTED_LAYER>()), nullptr);
    EXPECT_EQ(COUNTED_LAYER::alive, 0);
    // A scene's own extra step failing after the layer's init had worked.
    COUNTED_LAYER::init_succeeds = true;
    EXPECT_EQ(ui_create_layer<COUNTED_LAYER>([](COUNTED_LAYER* layer) { return layer->init() && false; }), nullptr);
    EXPECT_EQ(COUNTED_LAYER::alive, 0);
    EXPECT_EQ(ui_scene_with(nullptr), nullptr);

    q2d::CCScene* scene = ui_scene_with(ui_create_layer<COUNTED_LAYER>());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(COUNTED_LAYER::alive, 1);
    // Both are autoreleased: nobody taking the scene, the pool frees it and its layer.
    q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
    EXPECT_EQ(COUNTED_LAYER::alive, 0);
}

TEST_F(FrontendTest, TheSettingsASceneWritesStayInTheTestsOwnFolder) {
    q2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("frontend_test_probe", 1);
    const std::string path = q2d::CCUserDefault::sharedUserDefault()->getXMLFilePath();
    EXPECT_EQ(path.rfind(private_folder() + "/", 0), 0u) << path;
}

// A text page of forty lines.
class TEXT_PAGE : public INFO_SCENE {
public:
    static TEXT_PAGE* make() {
        auto* page = new TEXT_PAGE();
        if (!page->init()) {
            delete page;
            return nullptr;
        }
        page->autorelease();
        return page;
    }
    const char* title_text() override { return "Credits"; }
    void add_content() override {
        for (int i = 0; i < 40; ++i) add_text_line(i % 8 == 0 ? 60.0f : 40.0f, ("Line " + std::to_string(i + 1)).c_str());
    }
    void on_extra_button() override {}
    int extra_button_text_id() override { return 149; }
};

TEST_F(FrontendTest, TheTextPageWaitsScrollsWrapsAndResumesTenSecondsAfterADrag) {
    q2d::CCScene* holder = q2d::CCScene::create();
    holder->retain();
    TEXT_PAGE* page = TEXT_PAGE::make();
    ASSERT_NE(page, nullptr);
    holder->addChild(page);
    holder->onEnter();

    const float start = page->get_scroll_offset();
    EXPECT_FLOAT_EQ(start, -0.25f * 1080.0f);
    frames(1.9f);
    EXPECT_FLOAT_EQ(page->get_scroll_offset(), start);
    frames(1.1f);
    EXPECT_NEAR(page->get_scroll_offset(), start + 50.0f * 1.0f, 1.0f);  // within a frame
    screenshot(holder, "info_page.png");

    // A drag moves the text at once and holds it.
    const float before = page->get_scroll_offset();
    touch(0, 960, 400);
    touch(1, 960, 500);
    EXPECT_FLOAT_EQ(page->get_scroll_offset(), before + 100.0f);
    frames(1.0f);
    EXPECT_FLOAT_EQ(page->get_scroll_offset(), before + 100.0f);
    touch(2, 960, 500);
    frames(9.9f);
    EXPECT_FLOAT_EQ(page->get_scroll_offset(), before + 100.0f);
    frames(0.5f);
    EXPECT_GT(page->get_scroll_offset(), before + 100.0f);

    // Dragging down stops with the top of the text at the bottom of the window.
    touch(0, 960, 900);
    touch(1, 960, -5000);
    EXPECT_FLOAT_EQ(page->get_scroll_offset(), -1080.0f);
    // Dragged past its last line, the text starts again from below the window.
    touch(1, 960, 900 + float(page->get_text_cursor()) + 1200.0f);
    touch(2, 960, 900 + float(page->get_text_cursor()) + 1200.0f);
    frames(2.0f / 60.0f);  // the text is moved at the end of a frame and seen to have left at the next
    EXPECT_FLOAT_EQ(page->get_scroll_offset(), -1080.0f);

    holder->onExit();
    holder->cleanup();
    holder->release();
}

}  // namespace

namespace {

// The generator's interface images against the cuts the widgets make in them.
TEST_F(FrontendTest, TheInterfaceImagesFitTheirNineSliceCuts) {
    auto size_of = [](const char* name) {
        q2d::CCSprite* sprite = q2d::CCSprite::create(name);
        EXPECT_NE(sprite, nullptr) << name;
        return sprite != nullptr ? sprite->getContentSize() : q2d::CCSize();
    };
    // The menus' slider track: 103 and 114 pixels cut from each side, the groove 900 long between.
    const q2d::CCSize track = size_of("sa_img_slider.png");
    EXPECT_EQ(track.width, 1106.0f);
    EXPECT_GT(track.height, 2 * 114.0f);
    EXPECT_EQ(size_of("sa_img_slider_width.png").width, 900.0f);
    // The progress bar outlasts the longest groove: a 1920 by 174.754 slider's.
    EXPECT_GT(size_of("sa_img_slider_bar.png").width, track.height * 1920.0f / 174.754f - 2 * 103.0f);
    const q2d::CCSize panel = size_of("pop_img.png");
    EXPECT_GT(panel.width, 24.0f);
    EXPECT_GT(panel.height, 24.0f);
    for (const char* box : {"txt_box_01.png", "txt_box_01_inactive.png"}) {
        EXPECT_GT(size_of(box).height, 16.0f) << box;
    }
    EXPECT_NE(q2d::CCSprite::create(pressed_image_name("btn_circle_01.png").c_str()), nullptr);
}

}  // namespace

namespace {

TEST_F(FrontendScenesTest, WidgetsKeepTheirLimits) {
    // Ticks: twelve texts show eleven; one text alone marks the start of the groove.
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(std::to_string(i));
    UI_SLIDER* many = gallery->add_slider("sa_img_slider.png", "sa_img_slider_width.png", "sa_img_slider_bar.png",
                                          "btn_circle_02.png", 320, 300, 1920, 174.754f, "Many", 80, twelve, 0);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->get_tick_count(), 11);
    EXPECT_EQ(many->get_tick(10)->getString(), std::string("10"));
    UI_SLIDER* one = gallery->add_slider("sa_img_slider.png", "sa_img_slider_width.png", "sa_img_slider_bar.png",
                                         "btn_circle_02.png", 320, 600, 1920, 174.754f, "One", 80, {"only"}, 1);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->get_tick_count(), 1);
    EXPECT_FLOAT_EQ(one->get_tick(0)->getPositionX(), 103.0f);
    EXPECT_TRUE(std::isfinite(one->get_tick(0)->getPositionY()));

    // A right-aligned label without a width ends at its design x.
    UI_LABEL* right = gallery->add_aligned_label(UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 1000, 400, 0, 0, "Right", 80,
                                                 {255, 255, 255}, 2, 0);
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->get_design_x() + right->get_design_width(), 1000.0f, 0.01f);
    EXPECT_GT(right->get_design_width(), 0.0f);
    EXPECT_FLOAT_EQ(right->get_design_y(), 400.0f);

    // Text boxes: 254 characters, and no keyboard while disabled.
    UI_TEXTBOX* box = gallery->box;
    EXPECT_EQ(box->getMaxLength(), UI_TEXTBOX::MAX_LENGTH);
    EXPECT_TRUE(box->canAttachWithIME());
    box->setEnabled(false);
    EXPECT_FALSE(box->canAttachWithIME());
    EXPECT_EQ(pressed_image_name("btn.rect.png"), "btn.rect_pressed.png");
    EXPECT_EQ(pressed_image_name("plain"), "plain");
}

}  // namespace

namespace {

TEST_F(FrontendScenesTest, TheScrollBarPagesOnAClickAndFollowADraggedThumb) {
    UI_SCROLL_VIEW* list = gallery->list;
    const float page = list->get_view()->getViewSize().height;
    const float top = list->min_container_offset().y;
    UI_SCROLL_VIEW::SCROLL_BAR bar = list->get_scroll_bar();
    // Below the thumb: one view height further down; never a drag.
    tap(bar.rect.origin.x, bar.thumb_bottom.y - bar.radius - 10);
    EXPECT_NEAR(list->get_content_offset().y, top + page, 0.01f);
    EXPECT_FALSE(list->is_dragging());
    // Above it: back by one view height.
    bar = list->get_scroll_bar();
    tap(bar.rect.origin.x, bar.thumb_top.y + bar.radius + 10);
    EXPECT_NEAR(list->get_content_offset().y, top, 0.01f);

    // The thumb dragged to the bottom end shows the end of the list.
    bar = list->get_scroll_bar();
    const float grab = (bar.thumb_top.y + bar.thumb_bottom.y) / 2;
    touch(0, bar.rect.origin.x, grab);
    EXPECT_TRUE(list->is_dragging());
    touch(1, bar.rect.origin.x, grab - (bar.top.y - bar.bottom.y));
    EXPECT_NEAR(list->get_content_offset().y, list->max_container_offset().y, 0.01f);
    touch(2, bar.rect.origin.x, grab - (bar.top.y - bar.bottom.y));
    EXPECT_FALSE(list->is_dragging());
}

}  // namespace

namespace {

TEST(ButtonTextFit, ATextShrinksOnlyPastNineTenthsOfItsButton) {
    EXPECT_FLOAT_EQ(ui_label_fit_scale(90.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(ui_label_fit_scale(10.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(ui_label_fit_scale(91.0f, 100.0f), 90.0f / 91.0f);
    EXPECT_FLOAT_EQ(ui_label_fit_scale(180.0f, 100.0f), 0.5f);
    EXPECT_FLOAT_EQ(ui_label_fit_scale(0.0f, 0.0f), 1.0f);
}

TEST_F(FrontendScenesTest, ButtonTextsStayInsideTheirButtons) {
    struct CASE {
        const char* image;
        float width, height;
        const char* text;
        float font_size;
        bool shrinks;
    };
    // The main menu's top-bar account button holds the longest of its texts; the welcome scene's
    // large button the same text at its own size.
    const CASE cases[] = {{"btn_bar_01.png", 288, 80, "CREATE ACCOUNT", 44, true},
                          {"btn_bar_01.png", 288, 80, "EXIT", 44, false},
                          {"btn_rect_01.png", 926, 316, "CREATE ACCOUNT", 100, false}};
    auto drawn_width = [](UI_BUTTON* button) {
        q2d::CCLabelTTF* label = button->get_label();
        return label->getContentSize().width * label->getScaleX();
    };
    for (const CASE& c : cases) {
        UI_BUTTON* button = gallery->add_text_button(c.image, UI_LAYOUT_TOP, 200, 200, c.width, c.height, gallery,
                                                     menu_selector(GALLERY::pressed), c.text, c.font_size);
        ASSERT_NE(button, nullptr) << c.text;
        ASSERT_NE(button->get_label(), nullptr);
        EXPECT_LE(drawn_width(button), 0.9f * button->getContentSize().width + 0.01f) << c.text;
        EXPECT_EQ(button->get_label()->getScaleX() < 1.0f, c.shrinks) << c.text;
    }
    // A text changed later is fitted again, both ways.
    UI_BUTTON* bar = gallery->add_text_button("btn_bar_01.png", UI_LAYOUT_TOP, 200, 400, 288, 80, gallery,
                                              menu_selector(GALLERY::pressed), "SIGN IN", 44);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->get_label()->getScaleX(), 1.0f);
    bar->set_label_string("CREATE ACCOUNT AND SIGN IN");
    EXPECT_LT(bar->get_label()->getScaleX(), 1.0f);
    EXPECT_LE(drawn_width(bar), 0.9f * bar->getContentSize().width + 0.01f);
    bar->set_label_string("SIGN IN");
    EXPECT_FLOAT_EQ(bar->get_label()->getScaleX(), 1.0f);
}

TEST_F(FrontendScenesTest, APopupSlidersTickTextsKeepClearOfTheFrameAndTheTextUnderIt) {
    // A toggle's status text under the slider, as the display settings lay them out.
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*gallery);
    popup->add_text_button("USE PERMANENT DMD", 80, nullptr, nullptr, 0);
    popup->add_space(-(15.0f / gallery->get_ui_scale() + 25.0f));
    q2d::CCLabelTTF* status = popup->add_label("DMD Type: INTELLIGENT", 80);
    ASSERT_NE(status, nullptr);
    q2d::extension::CCControlSlider* slider = popup->add_slider(0.5f, 0, 1, nullptr, nullptr, {});
    ASSERT_NE(slider, nullptr);
    int ticks = 0;
    q2d::CCSprite* frame = nullptr;  // the frame round the track, behind it
    q2d::CCArray* children = slider->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* sprite = dynamic_cast<q2d::CCSprite*>(children->objectAtIndex(i));
        if (sprite != nullptr && sprite->getZOrder() == -1) frame = sprite;
    }
    ASSERT_NE(frame, nullptr);
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* tick = dynamic_cast<q2d::CCLabelTTF*>(children->objectAtIndex(i));
        if (tick == nullptr) continue;
        ++ticks;
        const q2d::CCRect in_panel = q2d::CCRectApplyAffineTransform(tick->boundingBox(), slider->nodeToParentTransform());
        EXPECT_GE(in_panel.getMinY(), status->boundingBox().getMaxY()) << tick->getString();
        // Under the frame, so its rim does not run through the digits (the box's top is the
        // font's ascent, above the digits).
        EXPECT_LE(tick->boundingBox().getMinY() + 0.75f * tick->boundingBox().size.height, frame->boundingBox().getMinY())
            << tick->getString();
    }
    EXPECT_EQ(ticks, 11);
}

}  // namespace
