#pragma once

#include "framework/graphics/FontHost.h"
#include "framework/graphics/SharedImageRef.h"

#include <map>
#include <memory>
#include <string>

namespace FontGen {

// Serves image fonts their glyph sheets straight from image files, for programs that run
// without the application object (tools, examples, tests). Each file is loaded once and
// kept until the host goes away, which must be after every font that uses it.
class FontSheetHost : public Zorva::FontHost {
public:
    FontSheetHost() = default;
    ~FontSheetHost() override;

    Zorva::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                         bool* isNew) override;

private:
    std::map<std::string, std::unique_ptr<Zorva::SharedImage>> mImages; // by path and variant
};

} // namespace FontGen
