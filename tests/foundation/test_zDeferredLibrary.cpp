/*
 * Looks up functions of a shared library by name at run time, calls one through the pointer it
 * gets, and checks that a failed lookup throws an error naming the function or library concerned.
 */
#include "foundation/zDeferredLibrary.h"
#include "foundation/zErrors.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

namespace {

TEST(DeferredLibrary, ResolvesOnFirstUseAndNamesWhatIsMissing)
{
    TDeferredLibrary gif(TARVIK_GIF_LIBRARY);
    // decltype takes the signature from the header without evaluating the name, so this line makes
    // no link-time reference to the function.
    decltype(&::GifErrorString) errorString = nullptr;
    gif.Resolve(errorString, "GifErrorString");
    ASSERT_NE(errorString, nullptr);
    EXPECT_STREQ(errorString(E_GIF_ERR_OPEN_FAILED), "Failed to open given file");

    const struct
    {
        const char* Library;
        const char* Function;
        const char* Message;
    } failures[] = {
        {TARVIK_GIF_LIBRARY, "NoSuchGifFunction", "has no function \"NoSuchGifFunction\""},
        {"libtarvik-no-such-library.so.1", "AnyFunction", "\"libtarvik-no-such-library.so.1\" cannot be loaded"},
    };
    for (const auto& failure : failures) {
        TDeferredLibrary library(failure.Library);
        void (*function)() = nullptr;
        try {
            library.Resolve(function, failure.Function);
            ADD_FAILURE() << failure.Function << " resolved";
        } catch (const ECRVError& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(failure.Message))) << error.what();
        }
        // A failed lookup must leave the caller's pointer null.
        EXPECT_EQ(function, nullptr);
    }
}

} // namespace
