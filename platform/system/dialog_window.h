// A dialog window of its own: the prompt (wrapped, debug font), one edit box
// for text input or two for a login (the password shown masked), and its
// buttons, drawn by a software SDL renderer so it never touches the game's
// GL context. Enter answers OK or Yes, Escape Cancel or No, Tab moves
// between a login's boxes; closing the window cancels. Modal use loops on
// its own events; a modeless one is fed its events by the main message
// pump (Platform_DialogTakesEvent). Main thread only.
#pragma once

#include <SDL.h>

#include "platform/system/dialog_provider.h"

class DialogWindow {
public:
    DialogWindow() = default;
    ~DialogWindow() { Close(); }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Creates and draws the window; false (with the reason on standard
    // error) when SDL cannot make it.
    bool Open(const DialogSpec& spec);
    bool IsOpen() const { return m_window != nullptr; }
    // SDL's id of the window; 0 when closed.
    uint32_t WindowId() const { return m_window ? SDL_GetWindowID(m_window) : 0; }
    // Handles an event of this window (true), redrawing it; false for any
    // other event.
    bool HandleEvent(const SDL_Event& event);
    // True once OK, Yes, Cancel or No was chosen.
    bool Answered() const { return m_answered; }
    // The answer, moved out; the window's copies are wiped.
    DialogAnswer TakeAnswer();
    // Destroys the window, wiping the typed texts.
    void Close();
    // Modal: serves the window's events until it is answered; events of other
    // windows wait (a quit request is put back when the loop ends).
    DialogAnswer RunModal();

    // The prompt split into lines of at most columns characters: at line
    // feeds, and between words where a line would grow too long.
    static std::vector<std::string> WrapText(const std::string& text, size_t columns);

private:
    void Draw();
    void Answer(bool ok);
    void Type(const char* text);
    void Erase();
    int32_t FieldCount() const;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    DialogSpec m_spec;
    std::vector<std::string> m_lines;
    std::string m_fields[2]; // text or user name; password
    int32_t m_focus = 0;
    bool m_answered = false;
    DialogAnswer m_answer;
    int32_t m_width = 0, m_height = 0;
};

// The main pump offers each event here first: true when the open modeless
// dialog took it (the game never sees its own events taken).
bool Platform_DialogTakesEvent(const SDL_Event& event);
// The modeless dialog's window (owned by the SDL provider).
DialogWindow& Platform_ModelessDialog();
