#pragma once
// The installation engine: install, modify and remove an application as its
// install script describes it, with the user's choices, through the
// expander that the package carries. Nothing here shows anything: each
// operation returns its outcome, and the wizard or an unattended run tells
// the user.

#include <optional>
#include <string>
#include <vector>

#include "installer/InstallChoices.h"
#include "installer/InstallEvents.h"
#include "installer/InstallScript.h"

namespace qor {

struct TOutcome {
    enum class TKind {
        Done,        // the operation went through
        RecordGone,  // the record vanished since start-up: nothing was changed
        Failed,      // Message says why; nothing was recorded
    };
    TKind Kind = TKind::Done;
    std::string Message;

    static TOutcome Done() { return {}; }
    static TOutcome RecordGone() { return {TKind::RecordGone, {}}; }
    static TOutcome Failed(std::string message) { return {TKind::Failed, std::move(message)}; }
    bool Ok() const { return Kind == TKind::Done; }
};

// What a removal tells its window: the number of files first, then a step
// after each file.
class TRemovalProgress {
public:
    virtual ~TRemovalProgress();
    virtual void Start(int files) = 0;
    virtual void Step() = 0;
};

// Where an installation went: for a reinstallation in the same places.
struct TRecordedPlaces {
    std::string InstallFolder;
    std::string ShortcutGroup;
};

class TInstallation {
public:
    // packageFolder: the package session's folder (ending with a backslash),
    // which holds the expander and the archive.
    TInstallation(const TInstallScript& script, std::string packageFolder);

    // events hears of every step of the operations that follow; it must
    // outlive them. Several may listen.
    void Tell(TInstallEvents& events) { listeners_.push_back(&events); }

    // Whether the application's record exists; ERegistryReadError when the
    // registry cannot be read (never taken for "not installed").
    bool Recorded();
    // The recorded install folder and shortcut group, when the record has both.
    std::optional<TRecordedPlaces> RecordedPlaces();
    // The components page's checks for the recorded features; none when the
    // record is gone.
    std::optional<std::vector<bool>> RecordedChecks();

    // A fresh installation or a reinstallation. The record is stored whole,
    // and only once the files are there: a failed or killed installation
    // leaves the record it found. A reinstallation keeps in the record what
    // the earlier installation put there and this one does not replace.
    TOutcome Install(const TInstallChoices& choices);
    // Changes the installed features to exactly the checked ones.
    TOutcome Modify(const TInstallChoices& choices);
    TOutcome Remove(TRemovalProgress& progress);

private:
    void RunExpander(const std::string& installFolder, bool listedOnly, const std::vector<std::string>& files);
    void MakeShortcuts(const std::string& installFolder, const std::string& shortcutFolder,
                       const std::vector<TShortcut>& shortcuts);
    void RemoveShortcut(const std::string& shortcutFolder, const std::string& name);
    template <typename Event>
    void Announce(const Event& event) {
        for (TInstallEvents* listener : listeners_) event(*listener);
    }
    std::vector<std::string> RecordedFeatures(const std::optional<std::vector<std::string>>& features) const;
    TOutcome DoInstall(const TInstallChoices& choices);
    TOutcome DoModify(const TInstallChoices& choices);
    TOutcome DoRemove(TRemovalProgress& progress);

    const TInstallScript& script_;
    std::string packageFolder_;
    std::vector<TInstallEvents*> listeners_;
};

}  // namespace qor
