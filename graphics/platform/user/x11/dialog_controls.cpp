// The built-in dialogs' controls: how each looks and what the pointer and the keys do to it.
#include "dialog_controls.h"

#include <X11/keysym.h>

#include <algorithm>

namespace platform::x11 {
namespace {

// Measured from a field's outer edge to its text on both sides, so the room for text is the
// field's width less twice this.
constexpr int kTextInset = 6;  // from a field's outer edge to its text
// Two presses on the same list row count as a double click when their X server timestamps, in
// milliseconds, are at most this far apart.
constexpr unsigned kDoubleClickMs = 400;

// UTF-8 continuation bytes have the form 10xxxxxx; previous() and next() step over them so the
// caret never lands inside a character.
bool continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

int Painter::textWidth(const std::string& text) const {
    return XTextWidth(font_, text.data(), int(text.size()));
}

void Painter::fill(const Rect& box, unsigned long colour) const {
    XSetForeground(display_, gc_, colour);
    XFillRectangle(display_, target_, gc_, box.x, box.y, unsigned(box.width), unsigned(box.height));
}

void Painter::text(int x, int baseline, const std::string& text, unsigned long colour) const {
    XSetForeground(display_, gc_, colour);
    XDrawString(display_, target_, gc_, x, baseline, text.data(), int(text.size()));
}

void Painter::ring(const Rect& box, unsigned long colour) const {
    drawRing(display_, target_, gc_, box.x, box.y, box.width, box.height, colour, colour);
}

void Painter::bevel(const Rect& box, bool raised) const {
    drawBevel(display_, target_, gc_, box.x, box.y, box.width, box.height, raised);
}

void Label::draw(const Painter& painter, bool /*active*/) {
    painter.text(x_, top_ + painter.font().ascent, text_, colour_);
}

// An active control gets a ring and a bevel one pixel inside it; while held the bevel is sunken
// and the label moves one pixel right and down.
void Button::draw(const Painter& painter, bool active) {
    // Pushed in while held, the label with it.
    if (active) {
        painter.ring(area_, kText);
        painter.bevel({area_.x + 1, area_.y + 1, area_.width - 2, area_.height - 2}, !held_);
    } else {
        painter.bevel(area_, !held_);
    }
    const int shift = held_ ? 1 : 0;
    painter.text(area_.x + (area_.width - painter.textWidth(label_)) / 2 + shift,
                 painter.baseline(area_) + shift, label_, kText);
}

// A press only holds the button; its command comes on release, so dragging off before letting go
// cancels it.
std::optional<Command> Button::press(const Painter& /*painter*/, int /*x*/, int /*y*/,
                                     Time /*time*/) {
    held_ = true;
    return {};
}

// The hold ends wherever the pointer is let go, but the command comes only when it is still over
// the button.
std::optional<Command> Button::release(int x, int y) {
    held_ = false;
    if (area_.contains(x, y)) return command_;
    return {};
}

std::optional<Command> Button::key(const KeyInput& key) {
    if (key.keysym == XK_space) return command_;
    return {};
}

// `shown` holds one byte per character and `starts` each character's byte offset in text_ plus the
// end, so the caret's byte offset becomes a character index.
void TextField::draw(const Painter& painter, bool active) {
    painter.fill(area_, kLight);
    painter.bevel(area_, false);

    std::string shown;
    std::vector<std::size_t> starts;
    glyphs(&shown, &starts);
    const std::size_t caret =
        std::size_t(std::find(starts.begin(), starts.end(), caret_) - starts.begin());
    const int room = area_.width - 2 * kTextInset;
    // The scroll first drops back to a caret left of it, then creeps right until the text up to
    // the caret fits: with 10-pixel characters, room 100 and the caret at 15, scroll_ ends at 5.
    scroll_ = std::min(scroll_, caret);
    while (scroll_ < caret && painter.textWidth(shown.substr(scroll_, caret - scroll_)) > room)
        ++scroll_;
    // The min keeps substr in range when deletions left scroll_ past the end; the text is then cut
    // from the right until it fits.
    std::string visible = shown.substr(std::min(scroll_, shown.size()));
    while (!visible.empty() && painter.textWidth(visible) > room) visible.pop_back();

    const int left = area_.x + kTextInset;
    painter.text(left, painter.baseline(area_), visible, kText);
    if (active) {
        const int caretX = left + painter.textWidth(shown.substr(scroll_, caret - scroll_));
        painter.fill({caretX, area_.y + 3, 1, area_.height - 6}, kText);
    }
}

// Scanning from the first visible character, `best` is the last boundary no more than 3 pixels
// right of the pointer: with 10-pixel characters from x 100, a click at 124 picks the boundary at
// 120 and one at 128 the one at 130.
std::optional<Command> TextField::press(const Painter& painter, int x, int /*y*/, Time /*time*/) {
    // The caret goes to the character boundary nearest the pointer, a little to its right.
    std::string shown;
    std::vector<std::size_t> starts;
    glyphs(&shown, &starts);
    const int left = area_.x + kTextInset;
    std::size_t best = scroll_;
    for (std::size_t k = scroll_; k < starts.size(); ++k) {
        const int at = left + painter.textWidth(shown.substr(scroll_, k - scroll_));
        if (at > x + 3) break;
        best = k;
    }
    // starts always has the end entry, so starts.size() - 1 is a valid index even for empty text.
    caret_ = starts[std::min(best, starts.size() - 1)];
    return {};
}

std::optional<Command> TextField::key(const KeyInput& key) {
    switch (key.keysym) {
        // Backspace at the start and Delete at the end erase nothing, yet still call edited().
        case XK_BackSpace: {
            const std::size_t start = previous(caret_);
            text_.erase(start, caret_ - start);
            caret_ = start;
            edited();
            break;
        }
        case XK_Delete:
        case XK_KP_Delete:
            text_.erase(caret_, next(caret_) - caret_);
            edited();
            break;
        case XK_Left:
        case XK_KP_Left:
            caret_ = previous(caret_);
            break;
        case XK_Right:
        case XK_KP_Right:
            caret_ = next(caret_);
            break;
        case XK_Home:
        case XK_KP_Home:
            caret_ = 0;
            break;
        case XK_End:
        case XK_KP_End:
            caret_ = text_.size();
            break;
        default:
            // Typed text goes in unless Control is held, and the caret moves past all of its
            // bytes.
            if (key.control || key.typed.empty()) break;
            text_.insert(caret_, key.typed);
            caret_ += key.typed.size();
            edited();
            break;
    }
    return {};
}

void TextField::edited() {
    if (onEdit) onEdit();
}

std::size_t TextField::previous(std::size_t i) const {
    if (i == 0) return 0;
    do --i;
    while (i > 0 && continuation(text_[i]));
    return i;
}

std::size_t TextField::next(std::size_t i) const {
    if (i >= text_.size()) return text_.size();
    do ++i;
    while (i < text_.size() && continuation(text_[i]));
    return i;
}

// ASCII stays as is, two-byte sequences with a lead of at most 0xC3 become their single-byte code
// point (C3 A9 gives 0xE9), and anything else shows as '?'.
void TextField::glyphs(std::string* shown, std::vector<std::size_t>* starts) const {
    shown->clear();
    starts->clear();
    for (std::size_t i = 0; i < text_.size(); i = next(i)) {
        starts->push_back(i);
        const auto lead = static_cast<unsigned char>(text_[i]);
        const std::size_t length = next(i) - i;
        if (lead < 0x80 || length == 1) {
            shown->push_back(char(lead));
        } else if (length == 2 && lead <= 0xC3) {
            shown->push_back(char((lead & 0x03) << 6 | (text_[i + 1] & 0x3F)));
        } else {
            shown->push_back('?');
        }
    }
    starts->push_back(text_.size());
}

// rows_ counts only whole rows that fit; move() then clamps the starting choice and scrolls it
// into view.
ListBox::ListBox(const Rect& area, int rowHeight, const std::vector<std::string>& items,
                 int current)
    : AreaControl(area), rowHeight_(rowHeight), rows_(area.height / rowHeight), items_(items) {
    move(current);
}

// The view scrolls only as far as needed: with 5 rows, first_ 0 and a move to 7, first_ becomes 3
// and rows 3 to 7 show.
void ListBox::move(int to) {
    current_ = std::clamp(to, 0, int(items_.size()) - 1);
    if (current_ < first_) first_ = current_;
    if (current_ >= first_ + rows_) first_ = current_ - rows_ + 1;
}

void ListBox::draw(const Painter& painter, bool /*active*/) {
    painter.fill(area_, kLight);
    // The sunken bevel is drawn two pixels outside the area, so it never covers a row.
    painter.bevel({area_.x - 2, area_.y - 2, area_.width + 4, area_.height + 4}, false);
    for (int row = 0; row < rows_ && first_ + row < int(items_.size()); ++row) {
        const int index = first_ + row;
        const int top = area_.y + row * rowHeight_;
        const bool lit = index == current_;
        if (lit) painter.fill({area_.x, top, area_.width, rowHeight_}, kSelection);
        painter.text(area_.x + 4, top + 2 + painter.font().ascent, items_[std::size_t(index)],
                     lit ? kLight : kText);
    }
}

std::optional<Command> ListBox::press(const Painter& /*painter*/, int /*x*/, int y, Time time) {
    const int item = first_ + (y - area_.y) / rowHeight_;
    if (item >= int(items_.size())) return {};
    // A double click needs the same row both times; the first press has already moved the choice,
    // so the second returns Ok for it.
    const bool twice = item == lastClicked_ && time - lastClick_ <= kDoubleClickMs;
    lastClicked_ = item;
    lastClick_ = time;
    move(item);
    if (twice) return Command::Ok;
    return {};
}

std::optional<Command> ListBox::key(const KeyInput& key) {
    switch (key.keysym) {
        case XK_Up:
        case XK_KP_Up:
            // move() clamps, so Up on the first row and Down on the last leave the choice where it
            // is.
            move(current_ - 1);
            break;
        case XK_Down:
        case XK_KP_Down:
            move(current_ + 1);
            break;
        default:
            break;
    }
    return {};
}

}  // namespace platform::x11
