#pragma once

#include <functional>
#include <string>

struct SDL_Window;

namespace Platform {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information, Warning, Error, Question };
enum class MessageBoxResult { Ok, Yes, No };

struct MessageBoxRequest {
    std::string caption; // UTF-8
    std::string text;    // UTF-8; lines end in "\n" or "\r\n"
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
};

// Shows a modal message box, over the parent window when one is given, and waits for
// the answer. Main thread only: that is where SDL may create windows.
// With no display (no X11 or Wayland display, SDL's dummy or offscreen video driver), or
// when SDL cannot show the box, the caption and text go to standard error and the answer
// is the default button: OK, or Yes for a Yes/No box. Closing the box without a button
// answers OK, or No for a Yes/No box.
MessageBoxResult ShowMessageBox(const MessageBoxRequest& request, SDL_Window* parent = nullptr);

// Answers message boxes instead of showing them (tests); an empty function removes it.
// Returns the previous handler.
using MessageBoxHandler = std::function<MessageBoxResult(const MessageBoxRequest&)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace Platform
