#include "pyro/PyroFileData.h"
#include "pyro/PyroParticles.h"
#include "tests/pyro/GuardedAllocations.h"
#include "tests/support/XmlNesting.h"
#include "xmlinput/TinyXmlInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace PyroParticles;

namespace {

struct LibraryCloser {
    void operator()(IPyroParticleLibrary* library) const { DestroyParticleLibrary(library); }
};

std::string ErrorOf(const std::string& text)
{
    std::unique_ptr<IPyroParticleLibrary, LibraryCloser> library(CreateParticleLibrary(kLibraryVersion));
    try {
        std::unique_ptr<IPyroFile> file(library->LoadFileFromMemory(text.data(), text.size()));
    } catch (const CPyroException& e) {
        return e.what();
    }
    return "";
}

std::string PyroNested(int depth)
{
    return TestSupport::NestedXml(depth, "<pyro version=\"1\">");
}

} // namespace

// Found by fuzzing: a text that ends just after a UTF-8 lead byte in an attribute value (the
// declaration chooses UTF-8) led the XML library past the end of the reader's copy of the
// text. Here that copy ends where an inaccessible page begins: the file is refused as broken
// and nothing past its end is read.
TEST(PyroFileInput, TextCutInsideACharacterIsRefusedWithoutReadingPastIt)
{
    const std::string cut = "<?xml?><pyro c=\"1\" b=\"\xF0";
    {
        PyroTest::GuardedAllocations guard(cut.size() + 1); // the reader's copy, with its NUL
        EXPECT_EQ(ErrorOf(cut).rfind("not a particle file: ", 0), 0u);
        EXPECT_GT(PyroTest::GuardedAllocations::Placed(), 0);
    }
    const std::string cuts[] = {
        "\xEF\xBB\xBF<pyro version=\"1\"><texture id=\"\xE2\x82",
        "<?xml version=\"1.0\"?><pyro version=\"1\">\xF4",
        "<?xml version=\"1.0\"?><pyro version=\"1\"><emitter na\xC3",
        "<?xml version=\"1.0\"?><pyro version=\"1\"><!-- \xF0",
        "<?xml version=\"1.0\"?><pyro version=\"1\" x='&#",
    };
    for (const std::string& text : cuts) {
        SCOPED_TRACE(text);
        PyroTest::GuardedAllocations guard(text.size() + 1);
        EXPECT_EQ(ErrorOf(text).rfind("not a particle file: ", 0), 0u);
    }
}

// Deep nesting is refused before the XML library reads it, with the row where it begins; the
// deepest nesting allowed loads (elements the library does not know are passed over).
TEST(PyroFileInput, NestingDeeperThanTheLimitIsRefused)
{
    EXPECT_EQ(ErrorOf(PyroNested(XmlInput::kMaxNesting)), "");
    EXPECT_EQ(ErrorOf(PyroNested(XmlInput::kMaxNesting + 1)), "elements nested deeper than 256 (row 257)");
    EXPECT_EQ(ErrorOf(PyroNested(60000)), "elements nested deeper than 256 (row 257)");
}
