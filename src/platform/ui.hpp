#pragma once
// The user interface: a retained tree of widgets (panel, label, image with fill amount,
// slider, button) laid out on a 1280x720 reference canvas that scales with the window.
// Buttons have click, press and release handlers and a usable flag. Widgets are built
// from scene data (data/ui/*.json) and found by name; tests press them by name.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/render.hpp"

namespace vb {

enum class WidgetKind { Panel, Label, Image, Button, Slider, Pad };

class Widget {
public:
    std::string name;
    WidgetKind kind = WidgetKind::Panel;
    bool active = true;
    // Placement in the parent: anchor point in the parent (0..1 each way, y down),
    // pivot in the widget, offset and size in reference pixels.
    Vec2 anchor{0.5f, 0.5f}, pivot{0.5f, 0.5f}, offset, size{100, 40};
    Color color = Color::White();
    // Multiplies what this widget draws (its fill, icon and text, not its children's):
    // white keeps its own colours, and the alpha fades it.
    Color tint = Color::White();
    std::string text;
    float fontSize = 28;
    TextAlign align = TextAlign::Centre;
    // Labels never run out of their box: a long line shrinks to fit, or, with `wrap`,
    // breaks into lines at the spaces.
    bool wrap = false;
    // Panels: the height follows the wrapped text of their labels, `padding` above and
    // below it (a sign whose text is not known until it shows).
    bool fitText = false;
    float padding = 14;
    std::string sprite;        // optional icon drawn inside
    std::string shape = "rect"; // "rect", "round", "circle"
    float fillAmount = 1.f;    // images: the filled part, from the bottom up
    bool radialFill = false;   // images: fill as a clock wipe (cool-downs)
    bool horizontalFill = false;  // images: fill from the left (progress bars)
    float angle = 0;           // the icon's turn about the widget's centre, degrees anticlockwise
    float value = 0, minValue = 0, maxValue = 1;  // sliders
    bool usable = true;        // buttons: interactable
    bool touchControl = false; // an on-screen game control: hidden while a gamepad plays
    // Opacity of the widget and everything under it, on top of their own colours: the
    // fade of a whole screen.
    float alpha = 1.f;
    // Buttons: reached by the keyboard and gamepad focus. On-screen game controls never
    // are; a layout leaves out buttons that play rather than choose (the pause button).
    bool navigable = true;
    // Buttons: where the focus lands first when a screen opens under keyboard use.
    bool focusFirst = false;
    // Pads: report the pointer's place across the pad (-1..1) rather than its half.
    bool analog = false;
    Vec2 textureOffset;        // scrolling texture of bar images

    std::function<void()> onClick, onPress, onRelease;
    // The pad reports a horizontal value while held.
    std::function<void(float)> onAxis;

    std::vector<std::unique_ptr<Widget>> children;
    Widget* parent = nullptr;

    Widget* Find(std::string_view name);
    // Widgets join a tree only through Add and leave it only through RemoveChildren,
    // never by changing `children` directly: a tree keeps an index of its names.
    Widget& Add(std::unique_ptr<Widget> w);
    // Removes the direct children of that name; returns how many went.
    size_t RemoveChildren(std::string_view name);
    // Bumped by every Add and RemoveChildren anywhere: an index built before is stale.
    static inline unsigned long structureVersion = 0;
    bool activeInHierarchy() const;
    // Screen rectangle of the last layout.
    Vec2 screenMin, screenMax;
    float Normalized() const { return maxValue > minValue ? Clamp01((value - minValue) / (maxValue - minValue)) : 0.f; }

    // Pointer state (buttons): pressed by how many pointers.
    int pressedBy = 0;
    // Pads: the value last reported through onAxis (-1, 0 or +1; analog pads between).
    float axisValue = 0;

    // The lines of a wrapped label as last drawn, and what they were made for.
    std::vector<std::string> lines;
    std::string linesFor;
    float linesWidth = -1, linesPx = -1;
};

// Breaks text into lines no wider than `width` at `px`, at spaces and at line breaks; a
// single word wider than the line stands on a line of its own.
std::vector<std::string> WrapText(Renderer& r, const std::string& text, float width, float px);

class UiTree {
public:
    UiTree();
    Widget& root() { return *root_; }
    // The first widget of that name, as a walk of the tree in order would meet it; kept
    // in an index, since behaviours look their widgets up by name every frame.
    Widget* Find(std::string_view name);
    // Builds widgets from a layout file and appends them to the root. Throws DataError.
    void LoadFile(const std::string& path);
    void LoadJson(const std::string& json, const std::string& source);
    // The names of every button of the tree.
    std::set<std::string> ButtonNames() const;

    void Layout(int screenW, int screenH);
    float scale() const { return scale_; }
    void Draw(Renderer& r);

    // Pointers: mouse (id -1) and fingers. Screen pixels.
    void PointerDown(long id, Vec2 screen);
    void PointerMove(long id, Vec2 screen);
    void PointerUp(long id, Vec2 screen);
    // A control pressed without a pointer (keyboard, gamepad, script): acts exactly as
    // a pointer press and release on that button. False when it does not exist, is
    // hidden or unusable.
    bool PressButton(std::string_view name);
    bool ReleaseButton(std::string_view name);
    bool ClickButton(std::string_view name);  // press and release

    bool showTouchControls = true;
    // Set by the game while a screen of its own stands over play (the pause's options,
    // say): the on-screen controls, whatever the device, are neither drawn nor touched,
    // and keep their own shown state for when the screen goes.
    bool touchControlsAside = false;
    bool TouchControlsUp() const { return showTouchControls && !touchControlsAside; }

    // Keyboard and gamepad focus. The focus moves between the buttons a pointer could
    // press right now (shown, usable, not covered by another widget), by direction;
    // confirming clicks the focused button as a pointer would. The focus is drawn only
    // while the keyboard or a gamepad is in use: a pointer press hides it.
    enum class Nav { Up, Down, Left, Right };
    // Moves the focus; with none yet, takes the screen's first button. False when no
    // button can take it.
    bool Navigate(Nav direction);
    // Clicks the focused button. False when none is focused.
    bool ActivateFocus();
    // The focused button, when it can still be pressed; null otherwise.
    Widget* focused();
    void SetFocus(Widget* w);
    // The keyboard or a gamepad drives the interface: the focus is drawn.
    bool focusVisible() const { return focusVisible_; }
    // Once per frame: a focus whose button went away (a dialogue opened, a screen
    // changed) moves back to the button that had it before, when that is shown again
    // (a dialogue closed), or else to the first button of what is shown now, so
    // keyboard play never loses its place.
    void RefreshFocus();
    // The buttons the focus may take, in reading order (top to bottom, left to right).
    std::vector<Widget*> FocusCandidates();

private:
    std::unique_ptr<Widget> root_;
    std::map<std::string, Widget*, std::less<>> index_;
    unsigned long indexVersion_ = ~0ul;
    float scale_ = 1;
    int w_ = 1280, h_ = 720;
    // A pointer remembers the widget it pressed by address and name; the pair is
    // checked against the live tree before use, since callbacks may remove widgets.
    struct PointerState { Widget* pressed = nullptr; std::string pressedName; Vec2 pos; long order = 0; };
    std::map<long, PointerState> pointers_;
    // Controls held by name (keyboard, gamepad, scripts): one virtual pointer each.
    std::map<std::string, PointerState, std::less<>> virtualHeld_;
    long pressOrder_ = 0;
    Widget* focus_ = nullptr;
    std::string focusName_;
    bool focusVisible_ = false;
    // The first choices (focusFirst) on the screen last frame, to see one appear.
    std::vector<std::string> firstsShown_;
    // The buttons that lost the focus to a dialogue or another screen, the latest last:
    // where the focus goes back to when what took it goes away.
    std::vector<std::string> wayBack_;
    void RememberWayBack(const std::string& name);
    // The latest remembered button the focus can take now (forgetting those after
    // it), or null.
    Widget* WayBack();
    bool Focusable(Widget& w);
    bool InTree(const Widget* w) const;
    Widget* FirstCandidate();
    Widget* HitTest(Vec2 screen);
    Widget* HitWidget(Widget& w, Vec2 screen);
    bool Alive(const PointerState& p) const;
    void Press(PointerState& p, Widget* w);
    void Release(PointerState p, bool over);
    void UpdatePad(Widget& pad);
    void UpdatePads();
    void LayoutWidget(Widget& w, Vec2 pmin, Vec2 pmax);
    void DrawWidget(Renderer& r, Widget& w, float alpha);
    void DrawFocus(Renderer& r);
    bool FitText(Renderer& r, Widget& w);
    void DrawLabel(Renderer& r, Widget& w, Vec2 mn, Vec2 mx, Color c);
};

// Widgets a behaviour refers to by name may appear or vanish with scene changes; the
// handle looks the widget up in the active scene's tree each time.
class WidgetRef {
public:
    WidgetRef() = default;
    explicit WidgetRef(std::string name) : name_(std::move(name)) {}
    Widget* get() const;
    Widget* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Conveniences that do nothing while the widget is absent (a layout without it).
    void SetActive(bool shown) const;
    void SetUsable(bool usable) const;
    void SetText(const std::string& text) const;
    // Shown itself and under shown parents.
    bool Shown() const;

private:
    std::string name_;
};

class Inspector;
// Declares a widget reference as a tuning value: the level data names the widget.
void InspectWidget(Inspector& in, const char* field, WidgetRef& ref);

}  // namespace vb
