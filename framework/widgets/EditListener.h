#pragma once

#include <string>

namespace Zorva {

// How edit fields report Enter and ask leave for keys, characters and whole new texts,
// by the numeric id given to each field. Every question is answered yes by default.
class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void OnEditText(int id, const std::string& text) { (void)id; (void)text; }
    virtual bool AcceptKey(int id, int key) { (void)id; (void)key; return true; }
    virtual bool AcceptChar(int id, char character) { (void)id; (void)character; return true; }
    // No undoes the edit that made the text.
    virtual bool AcceptText(int id, const std::string& text) { (void)id; (void)text; return true; }
};

} // namespace Zorva
