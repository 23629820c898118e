#pragma once

// Helpers of the font tests: an application stand-in that serves glyph sheets made in the
// test and records what fonts ask of it.

#include "framework/files/PathFunctions.h"
#include "framework/graphics/FontHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageRef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FontTesting {

class FakeFontHost : public Zorva::FontHost {
public:
    struct Entry {
        Zorva::SharedImage mShared;
        bool mLoaded = false;
    };

    std::map<std::string, std::unique_ptr<Entry>> mImages; // by file name without folder
    std::vector<std::string> mRequests;                     // paths asked for
    std::vector<std::string> mErrors;                       // texts shown
    int mCopies = 0;

    ~FakeFontHost() override
    {
        for (auto& [name, entry] : mImages)
            delete entry->mShared.mImage;
    }

    // An image of that size whose pixels are opaque white; served under the file name.
    Zorva::MemoryImage* AddImage(const std::string& fileName, int width, int height)
    {
        auto entry = std::make_unique<Entry>();
        auto* image = new Zorva::MemoryImage();
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFF);
        image->SetBits(pixels.data(), width, height, true);
        entry->mShared.mImage = image;
        mImages[fileName] = std::move(entry);
        return image;
    }

    Zorva::SharedImageRef GetSharedImage(const std::string& fileName, const std::string&, bool* isNew) override
    {
        mRequests.push_back(fileName);
        auto it = mImages.find(Zorva::GetFileName(fileName));
        if (it == mImages.end())
            return Zorva::SharedImageRef();
        if (isNew != nullptr)
            *isNew = !it->second->mLoaded;
        it->second->mLoaded = true;
        return Zorva::SharedImageRef(&it->second->mShared);
    }

    Zorva::MemoryImage* CopyImage(Zorva::MemoryImage* image) override
    {
        ++mCopies;
        return FontHost::CopyImage(image);
    }

    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }

    // The messages of the errors shown, without the header and the command.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& text : mErrors) {
            size_t start = text.find("\r\n");
            start = start == std::string::npos ? 0 : start + 2;
            size_t end = text.find(" on Line ", start);
            messages.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
        return messages;
    }
};

} // namespace FontTesting
