#include "platform/system/dialog_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/debug_font.h"

namespace {

constexpr int32_t kScale = 2;
constexpr int32_t kAdvance = 12;
constexpr int32_t kLineHeight = 18;
constexpr int32_t kMargin = 16;
constexpr int32_t kWidth = 480;
constexpr size_t kColumns = (kWidth - 2 * kMargin) / kAdvance;
constexpr int32_t kBoxHeight = 26;
constexpr int32_t kGap = 8;
constexpr int32_t kButtonWidth = 96;
constexpr int32_t kButtonHeight = 28;
constexpr size_t kFieldMax = 8193; // bytes kept of a typed text

struct Button {
    SDL_Rect rect;
    const char* label;
    bool ok;
};

// Characters of the debug font; every other code point draws as "?".
std::vector<int32_t> Glyphs(const std::string& text)
{
    std::vector<int32_t> glyphs;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        if ((c & 0xC0) == 0x80) continue; // continuation of a character already counted
        glyphs.push_back(c >= 32 && c < 127 ? c : '?');
    }
    return glyphs;
}

void DrawText(SDL_Renderer* renderer, int32_t x, int32_t y, const std::string& text)
{
    for (int32_t c : Glyphs(text)) {
        const uint8_t* rows = Platform_DebugGlyph(c);
        for (int32_t row = 0; rows && row < 7; ++row) {
            for (int32_t column = 0; column < 5; ++column) {
                if ((rows[row] & (0x10 >> column)) == 0) continue;
                const SDL_Rect pixel{x + column * kScale, y + row * kScale, kScale, kScale};
                SDL_RenderFillRect(renderer, &pixel);
            }
        }
        x += kAdvance;
    }
}

bool Inside(const SDL_Rect& r, int32_t x, int32_t y)
{
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// The open modeless dialog; owned here so the pump reaches it.
DialogWindow g_modeless;

} // namespace

std::vector<std::string> DialogWindow::WrapText(const std::string& text, size_t columns)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Word wrap within the piece, by characters.
        while (Glyphs(piece).size() > columns) {
            size_t cut = 0, seen = 0, lastSpace = std::string::npos;
            for (; cut < piece.size(); ++cut) {
                if ((uint8_t(piece[cut]) & 0xC0) == 0x80) continue;
                if (seen == columns) break;
                if (piece[cut] == ' ') lastSpace = cut;
                ++seen;
            }
            const size_t at = lastSpace != std::string::npos && lastSpace > 0 ? lastSpace : cut;
            lines.push_back(piece.substr(0, at));
            piece.erase(0, at < piece.size() && piece[at] == ' ' ? at + 1 : at);
        }
        lines.push_back(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

int32_t DialogWindow::FieldCount() const
{
    switch (m_spec.kind) {
    case DialogKind::Input: return 1;
    case DialogKind::Login: return 2;
    default: return 0;
    }
}

bool DialogWindow::Open(const DialogSpec& spec)
{
    Close();
    m_spec = spec;
    m_answered = false;
    m_answer = DialogAnswer{};
    m_focus = 0;
    m_lines = spec.kind == DialogKind::Login ? std::vector<std::string>{"Username", "Password"}
                                             : WrapText(spec.text, kColumns);
    if (spec.kind == DialogKind::Input) m_fields[0] = spec.value;
    if (spec.kind == DialogKind::Login) {
        m_fields[0] = spec.text;
        m_fields[1] = spec.value;
    }
    const int32_t textLines = spec.kind == DialogKind::Login ? 0 : int32_t(m_lines.size());
    m_width = kWidth;
    m_height = kMargin + textLines * kLineHeight + FieldCount() * (kBoxHeight + kGap) + kMargin + kButtonHeight +
               kMargin;
    m_window = SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_width,
                                m_height, SDL_WINDOW_SHOWN);
    if (m_window) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_window || !m_renderer) {
        std::fprintf(stderr, "Could not open a dialog window: %s\n", SDL_GetError());
        Close();
        return false;
    }
    SDL_StartTextInput();
    Draw();
    return true;
}

void DialogWindow::Close()
{
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_renderer = nullptr;
    m_window = nullptr;
    for (std::string& field : m_fields) {
        explicit_bzero(field.data(), field.size());
        field.clear();
    }
    explicit_bzero(m_spec.value.data(), m_spec.value.size());
}

DialogAnswer DialogWindow::TakeAnswer()
{
    // Copied, then wiped: a moved-from short string keeps its bytes.
    DialogAnswer answer = m_answer;
    m_answer.Wipe();
    m_answer.ok = false;
    return answer;
}

void DialogWindow::Answer(bool ok)
{
    m_answered = true;
    m_answer.ok = ok;
    if (ok && FieldCount() > 0) m_answer.text = m_fields[0];
    if (ok && FieldCount() > 1) m_answer.password = m_fields[1];
}

void DialogWindow::Type(const char* text)
{
    if (FieldCount() == 0) return;
    std::string& field = m_fields[m_focus];
    const size_t room = field.size() < kFieldMax ? kFieldMax - field.size() : 0;
    field.append(text, std::min(room, std::strlen(text)));
}

void DialogWindow::Erase()
{
    if (FieldCount() == 0) return;
    std::string& field = m_fields[m_focus];
    while (!field.empty() && (uint8_t(field.back()) & 0xC0) == 0x80) field.pop_back();
    if (!field.empty()) field.pop_back();
}

bool DialogWindow::HandleEvent(const SDL_Event& event)
{
    if (!m_window) return false;
    const uint32_t id = SDL_GetWindowID(m_window);
    const int32_t fields = FieldCount();
    const int32_t fieldsTop = m_height - kMargin - kButtonHeight - kMargin - fields * (kBoxHeight + kGap);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != id) return false;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Answer(m_spec.kind == DialogKind::Message);
        break;
    case SDL_TEXTINPUT:
        if (event.text.windowID != id) return false;
        Type(event.text.text);
        break;
    case SDL_KEYDOWN:
        if (event.key.windowID != id) return false;
        switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: Answer(true); break;
        case SDLK_ESCAPE: Answer(m_spec.kind == DialogKind::Message); break;
        case SDLK_BACKSPACE: Erase(); break;
        case SDLK_TAB:
            if (fields > 1) m_focus = (m_focus + 1) % fields;
            break;
        default: break;
        }
        break;
    case SDL_KEYUP:
        if (event.key.windowID != id) return false;
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID != id) return false;
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != id) return false;
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.windowID != id) return false;
        const int32_t x = event.button.x, y = event.button.y;
        for (int32_t f = 0; f < fields; ++f) {
            const SDL_Rect box{kMargin, fieldsTop + f * (kBoxHeight + kGap), m_width - 2 * kMargin, kBoxHeight};
            if (Inside(box, x, y)) m_focus = f;
        }
        const bool pair = m_spec.kind != DialogKind::Message;
        for (int32_t b = 0; b < (pair ? 2 : 1); ++b) {
            const SDL_Rect rect{m_width - kMargin - (b + 1) * kButtonWidth - b * kGap,
                                m_height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight};
            // The rightmost button is Cancel or No (OK alone for a message).
            if (Inside(rect, x, y)) Answer(!pair || b == 1);
        }
        break;
    }
    default: return false;
    }
    if (!m_answered) Draw();
    return true;
}

void DialogWindow::Draw()
{
    SDL_Renderer* r = m_renderer;
    SDL_SetRenderDrawColor(r, 240, 240, 240, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    const int32_t fields = FieldCount();
    const int32_t fieldsTop = m_height - kMargin - kButtonHeight - kMargin - fields * (kBoxHeight + kGap);
    if (m_spec.kind != DialogKind::Login) {
        for (size_t i = 0; i < m_lines.size(); ++i) DrawText(r, kMargin, kMargin + int32_t(i) * kLineHeight, m_lines[i]);
    }
    const size_t visible = kColumns - 1;
    for (int32_t f = 0; f < fields; ++f) {
        const SDL_Rect box{kMargin, fieldsTop + f * (kBoxHeight + kGap), m_width - 2 * kMargin, kBoxHeight};
        SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
        SDL_RenderFillRect(r, &box);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderDrawRect(r, &box);
        if (f == m_focus) {
            const SDL_Rect inner{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
            SDL_RenderDrawRect(r, &inner);
        }
        // The password shows one "*" per character; the text its tail that fits.
        std::string shown = f == 1 ? std::string(Glyphs(m_fields[1]).size(), '*') : m_fields[f];
        std::vector<int32_t> glyphs = Glyphs(shown);
        std::string tail;
        for (size_t i = glyphs.size() > visible ? glyphs.size() - visible : 0; i < glyphs.size(); ++i)
            tail += char(glyphs[i]);
        DrawText(r, box.x + 6, box.y + 6, tail);
    }
    const char* labels[2] = {};
    switch (m_spec.kind) {
    case DialogKind::Question: labels[0] = "No", labels[1] = "Yes"; break;
    case DialogKind::Message: labels[0] = "OK"; break;
    default: labels[0] = "Cancel", labels[1] = "OK"; break;
    }
    for (int32_t b = 0; b < 2 && labels[b]; ++b) {
        const SDL_Rect rect{m_width - kMargin - (b + 1) * kButtonWidth - b * kGap, m_height - kMargin - kButtonHeight,
                            kButtonWidth, kButtonHeight};
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderDrawRect(r, &rect);
        const int32_t textWidth = int32_t(std::strlen(labels[b])) * kAdvance;
        DrawText(r, rect.x + (rect.w - textWidth) / 2, rect.y + 7, labels[b]);
    }
    SDL_RenderPresent(r);
}

DialogAnswer DialogWindow::RunModal()
{
    bool quit = false;
    while (m_window && !m_answered) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
        if (event.type == SDL_QUIT) {
            quit = true;
            Answer(m_spec.kind == DialogKind::Message);
            break;
        }
        HandleEvent(event);
    }
    DialogAnswer answer = TakeAnswer();
    Close();
    if (quit) {
        SDL_Event again{};
        again.type = SDL_QUIT;
        SDL_PushEvent(&again);
    }
    return answer;
}

bool Platform_DialogTakesEvent(const SDL_Event& event)
{
    return g_modeless.IsOpen() && g_modeless.HandleEvent(event);
}

DialogWindow& Platform_ModelessDialog()
{
    return g_modeless;
}
