// The lock that lets one installer at a time change an application, and
// the shortcut folder's listing.

#include <gtest/gtest.h>

#include "installer/InstallLock.h"
#include "installer/ShortcutFolder.h"
#include "platform/win/Exceptions.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

TEST(InstallLock, GoesWithItsHolder) {
    TempPrefix prefix;
    const std::string app = "Reliable App";
    {
        const TInstallLock held(app);
        // The lock is refused by throwing at once rather than by waiting, so a second attempt in
        // the same thread fails instead of hanging.
        EXPECT_THROW(TInstallLock again(app), Exception);
        EXPECT_THROW(TInstallLock otherCase("RELIABLE app"), Exception) << "one record, one lock";
        const TInstallLock other("Another App");
    }
    // Succeeds because held ended with the block above; a lock that outlived its holder would
    // throw here.
    const TInstallLock free(app);
}

TEST(ShortcutFolder, FindsLinksInAnyCaseAndKeepsTrackOfNewOnes) {
    TempPrefix prefix;
    WriteFile(prefix.Host("Group/TOOL.LNK"), "old");
    WriteFile(prefix.Host("Group/Sub/Deep.lnk"), "old");
    TShortcutFolder folder("C:\\Group\\");
    EXPECT_EQ(folder.Folder(), "C:\\Group");
    EXPECT_EQ(folder.LinkPath("tool"), prefix.Host("Group/TOOL.LNK")) << "replaced, not doubled";
    EXPECT_EQ(folder.LinkPath("New"), prefix.Host("Group/New.lnk"));
    // No file was written for New.lnk, so the folder object has to remember the path it returned
    // one line earlier, and the spelling of that first call wins.
    EXPECT_EQ(folder.LinkPath("NEW"), prefix.Host("Group/New.lnk")) << "made a moment ago";
    EXPECT_EQ(folder.LinkPath("sub\\DEEP"), prefix.Host("Group/Sub/Deep.lnk"));
}

}  // namespace
}  // namespace qor::test
