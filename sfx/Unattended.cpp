/*
 * Runs the installer without its form: parses the options, unpacks the package, then drives the
 * wizard's state machine as a user pressing Next would. RunUnattended opens the session, Run reads
 * the script and asks the engine whether the application is recorded, and TDriver steps through
 * the pages, filling in the choices before each step and carrying out the action NextStep returns.
 * What the wizard would show goes through TConsole. Steps that cannot go on throw Failure, which
 * Run turns into a line on stderr and exit code 1.
 */
#include "sfx/Unattended.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "installer/InstallLog.h"
#include "installer/Installation.h"
#include "installer/PackageSession.h"
#include "installer/ProgressLine.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "sfx/Language.h"
#include "sfx/WizardFlow.h"
#include "sfx/WizardMessages.h"

namespace qor {

namespace {

// Empty items are dropped: "a,,b" gives a and b, and an empty text gives an empty list, which
// still counts as a list that was given.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // start may equal the size after a trailing comma; substr still accepts that position and
    // yields an empty item, and the loop then breaks.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) items.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

// The failure of an unattended step, with the reason for stderr.
struct Failure {
    std::string reason;
};

// Failure does not derive from std::exception, so Run catches it apart and prints its reason as a
// plain line instead of an error box.
[[noreturn]] void Fail(const std::string& reason) { throw Failure{reason}; }

// Where an unattended run speaks: stderr, and the log when --log asked for
// one, which gets every line of stderr too.
class TConsole {
public:
    explicit TConsole(TInstallLog* log) : log_(log) {}

    void Line(const std::string& line) const {
        std::fprintf(stderr, "%s\n", line.c_str());
        if (log_) log_->Line("said " + line);
    }
    // A message box of the wizard, as a line: caption and text.
    void Box(const TBox& box) const { Line(box.Caption + ": " + box.Text); }
    // The library's error box, as a line.
    void Error(const std::string& message) const { Line(std::string(kInstallerTitle) + ": " + ExceptionBoxText(message)); }
    TInstallLog* Log() const { return log_; }

private:
    // Null when no log was asked for; not owned.
    TInstallLog* log_;
};

// Nobody watches an unattended unpacking or removal.
class TNoProgress : public TUnpackProgress, public TRemovalProgress {
public:
    void Show() override {}
    void Step(int) override {}
    void Close() override {}
    void Start(int) override {}
    void Step() override {}
};

// Plays the user's part in the page transitions. It keeps references to the script, engine,
// session and console, so all four must outlive it; Run holds them for the length of the call.
class TDriver {
public:
    TDriver(const TInstallScript& script, TInstallation& engine, const TPackageSession& session,
            TUnattendedOptions options, const TConsole& console)
        : script_(script), engine_(engine), session_(session), options_(std::move(options)), console_(console) {}

    // 0 when the installation, modification or removal went through.
    int Run(bool recorded) {
        state_ = StartState(script_, recorded);
        if (recorded) return Maintain();
        // Both options need an earlier installation to work on, so an unrecorded application ends
        // the run before any page is stepped through.
        if (options_.Remove || options_.Modify) Fail("\"" + script_.AppName + "\" is not installed");
        return Install();
    }

private:
    int Maintain() {
        if (options_.Remove) {
            state_.Maintenance = TMaintenanceChoice::Remove;
            // A single step is enough: from the maintenance page NextStep answers ConfirmRemoval,
            // and Step removes the application and reports.
            return Next();
        }
        if (options_.Modify) {
            state_.Maintenance = TMaintenanceChoice::Modify;
            // This step loads the recorded checks and moves to the components page. CheckExactly
            // must follow it, since EnterModification would overwrite the checks, and the Next
            // after that carries out the modification.
            Step();
            CheckExactly(*options_.Modify);
            return Next();
        }
        // Installed again without a folder or group given: where it is now,
        // so that the record keeps pointing at every file it made.
        if (const std::optional<TRecordedPlaces> places = engine_.RecordedPlaces()) {
            // A folder or group from the command line wins over the recorded one.
            if (options_.Dir.empty()) options_.Dir = places->InstallFolder;
            if (!options_.ShortcutGroup) options_.ShortcutGroup = places->ShortcutGroup;
        }
        state_.Maintenance = TMaintenanceChoice::Reinstall;
        // Only turns from the maintenance page to the welcome page, so its 0 means nothing here;
        // Install walks on from there.
        Next();
        return Install();
    }

    // Next, page by page, making the choices each page asks for, until the
    // installation has been carried out.
    int Install() {
        // Replaces the defaults StartState took from the script, and only where something was
        // given.
        if (!options_.Dir.empty()) state_.Choices.InstallFolder = options_.Dir;
        if (options_.ShortcutGroup) state_.Choices.ShortcutGroup = *options_.ShortcutGroup;
        // The longest way, a custom installation with a licence, takes seven steps: welcome,
        // licence, setup type, folder, components, shortcuts, summary. The bound keeps a page that
        // leads nowhere from looping for ever.
        constexpr int kMostPages = 16;
        for (int step = 0; step < kMostPages; ++step) {
            const TPageIndex page = state_.Page;
            if (page == pgLicense && !options_.AcceptLicense) Fail("the licence must be accepted: add --accept-license");
            if (page == pgSetupType) ChooseType();
            // Leaving the folder page has just filled in the script's defaults. Without
            // --components they stay; with it they are replaced.
            if (page == pgComponents && options_.Components) CheckExactly(*options_.Components);
            // The box has already been printed when this returns 1. A custom installation is
            // checked twice, on the folder page and again on the summary.
            if (ChecksInstallSpace(page) && !InstallFolderHasRoom()) return 1;
            if (const std::optional<int> status = Step()) return *status;
        }
        Fail("the wizard did not come to an end");
    }

    // Next on the current page; the exit code once its action has ended the run.
    std::optional<int> Step() {
        // Remembered before NextStep, which may change the page; the success box has another
        // caption when the folder page itself started the installation.
        const TPageIndex from = state_.Page;
        switch (NextStep(state_, script_)) {
        case TWizardAction::None: return std::nullopt;
        case TWizardAction::AskAbort: Fail("the licence must be accepted: add --accept-license");
        case TWizardAction::Install: return Report(engine_.Install(state_.Choices), InstalledBox(from == pgInstallFolder));
        case TWizardAction::Modify: return Report(engine_.Modify(state_.Choices), ModifiedBox());
        case TWizardAction::PrepareModification: {
            const std::optional<std::vector<bool>> checks = engine_.RecordedChecks();
            if (!checks) Fail("the installed application's record is gone");
            // Makes the recorded features the checked ones; the caller goes on from the components
            // page.
            EnterModification(state_, *checks);
            return std::nullopt;
        }
        case TWizardAction::ConfirmRemoval: {
            // The question is printed for the record only. Nobody is asked, as --remove is already
            // the answer.
            console_.Box(RemoveQuestion());
            StartRemoval(state_);
            TNoProgress progress;
            return Report(engine_.Remove(progress), RemovedBox());
        }
        }
        return std::nullopt;
    }

    // For steps whose exit code matters or that merely turn the page; a step that ends nothing
    // counts as 0.
    int Next() {
        const std::optional<int> status = Step();
        return status.value_or(0);
    }

    // Turns the engine's outcome into an exit code. The log hears of it first, because RecordGone
    // leaves by an exception.
    int Report(const TOutcome& outcome, const TBox& success) {
        if (console_.Log()) console_.Log()->Outcome(outcome);
        switch (outcome.Kind) {
        case TOutcome::TKind::Done: console_.Box(success); return 0;
        case TOutcome::TKind::RecordGone: Fail("the installed application's record is gone");
        case TOutcome::TKind::Failed: console_.Error(outcome.Message); return 1;
        }
        return 1;
    }

    // As the wizard's folder page: the box when the files would not fit.
    bool InstallFolderHasRoom() {
        const std::optional<TSpaceShortage> shortage = session_.InstallFolderShortage(state_.Choices.InstallFolder);
        if (shortage) console_.Box(NotEnoughSpaceBox(*shortage));
        return !shortage;
    }

    void ChooseType() {
        const std::string type = options_.Type.empty() ? "normal" : options_.Type;
        // Normal needs no check against the script, while minimal and custom must be offered by
        // it.
        const TSetupTypes offered = script_.SetupTypes;
        if (type == "normal") {
            state_.Choices.ChosenType = TSetupType::Normal;
        } else if (type == "minimal" && OffersMinimal(offered)) {
            state_.Choices.ChosenType = TSetupType::Minimal;
        } else if (type == "custom" && OffersCustom(offered)) {
            state_.Choices.ChosenType = TSetupType::Custom;
        } else {
            Fail("this installer offers no " + type + " setup type");
        }
        // A normal or minimal installation goes straight to the summary and never reaches the
        // components page, so the list would be silently ignored.
        if (options_.Components && type != "custom") Fail("--components needs --type custom");
    }

    // The components page checks exactly the named features, and then the
    // mandatory ones, as a user's click would leave them.
    void CheckExactly(const std::vector<std::string>& names) {
        // Unknown names must be caught here, since CheckFeatures looks only at the script's own
        // features and would pass over them without a word.
        for (const std::string& name : names)
            if (!script_.FindFeature(name)) Fail("no feature \"" + name + "\" in this installer");
        CheckFeatures(state_, script_, names);
    }

    const TInstallScript& script_;
    TInstallation& engine_;
    const TPackageSession& session_;
    // A copy, because Maintain fills in the recorded folder and group.
    TUnattendedOptions options_;
    const TConsole& console_;
    TWizardState state_;
};

// The package unpacked, or the exit code of a run that ends here.
std::optional<int> OpenPackage(TPackageSession& session, const TConsole& console) {
    TNoProgress progress;
    TExtractResult result;
    try {
        result = session.Open(progress);
    } catch (const ENotEnoughSpace& error) {
        console.Box(NotEnoughSpaceBox(error.Shortage()));
        return 1;
    } catch (const std::exception& error) {
        console.Error(error.what());
        return 1;
    }
    // Logged before the result is judged, so that a damaged or absent package shows up in the log
    // too.
    if (console.Log()) console.Log()->Package(session.ExePath(), session.PackageFile(), result, session.Verified());
    if (result == TExtractResult::Damaged) console.Box(DamagedPackageBox());
    if (result == TExtractResult::NoPackage) console.Line("sfx: no installer package found");
    if (result != TExtractResult::Unpacked) return 1;
    // Only a warning: a package without a checksum is still installed.
    if (!session.Verified()) console.Box(UnverifiedPackageBox());
    return std::nullopt;
}

int Run(const TUnattendedOptions& options, TPackageSession& session, const TConsole& console) {
    // The script lies in the unpacked folder, so nothing below can run until the package is open.
    if (const std::optional<int> status = OpenPackage(session, console)) return *status;
    try {
        const std::string scriptPath = LocalizedScriptPath(session.Folder());
        // A package without a script file gives a default-constructed script instead of an error.
        const TInstallScript script = FileExists(scriptPath) ? ReadInstallScript(scriptPath) : TInstallScript();
        TInstallation engine(script, session.Folder());
        if (console.Log()) engine.Tell(*console.Log());
        TProgressLine progress(stderr);
        if (!options.Quiet && IsTerminal(stderr)) engine.Tell(progress);
        // A registry that cannot be read raises its error, and is never
        // taken for "not installed".
        const bool recorded = engine.Recorded();
        return TDriver(script, engine, session, options, console).Run(recorded);
    } catch (const Failure& failure) {
        console.Line("sfx: " + failure.reason);
    } catch (const std::exception& error) {
        console.Error(error.what());
    }
    return 1;
}

}  // namespace

bool ParseUnattendedOption(const std::vector<std::string>& args, std::size_t& i, TUnattendedOptions& options,
                           std::string& error) {
    // Split at the first equals sign only, so --dir=C:\a=b keeps C:\a=b as its value.
    std::string name = args[i], value;
    const std::size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
        value = name.substr(equals + 1);
        name.resize(equals);
    }
    auto takeValue = [&]() -> bool {
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // Moves i onto the value, and the increment at the end moves past it: "--dir X" takes
            // two arguments, "--dir=X" one.
            value = args[++i];
        }
        return true;
    };
    const std::vector<std::pair<std::string, std::function<void()>>> flags = {
        {"--silent", [&] { options.Silent = true; }},
        {"--accept-license", [&] { options.AcceptLicense = true; }},
        {"--remove", [&] { options.Remove = true; }},
        {"--quiet", [&] { options.Quiet = true; }},
    };
    // These take no value, so --quiet=1 matches nothing here or below and is reported as no
    // unattended option.
    for (const auto& [flag, set] : flags)
        if (name == flag && !inlineValue) {
            set();
            ++i;
            return true;
        }
    if (name == "--type") {
        if (takeValue() && value != "normal" && value != "minimal" && value != "custom")
            error = "--type takes normal, minimal or custom";
        options.Type = value;
    } else if (name == "--components") {
        if (takeValue()) options.Components = SplitList(value);
    } else if (name == "--modify") {
        if (takeValue()) options.Modify = SplitList(value);
    } else if (name == "--dir") {
        // A host path inside the prefix becomes its drive path.
        if (takeValue()) options.Dir = value.starts_with("/") ? ToWindowsPath(value) : value;
        // Expects error to be empty on entry. Testing it keeps the message about a missing value
        // from being replaced, and the size is tested before the second character is read.
        if (error.empty() && (options.Dir.size() < 2 || options.Dir[1] != ':'))
            error = "--dir takes a path on a drive of the prefix, such as C:\\Program Files\\App";
    } else if (name == "--shortcut-group") {
        if (takeValue()) options.ShortcutGroup = value;
    } else {
        return false;
    }
    // Reached with a bad value as well: the option was recognised, so the result is true and the
    // caller has to look at error.
    ++i;
    return true;
}

int RunUnattended(const TUnattendedOptions& options, const std::string& exePath, const std::string& packageFile,
                  TInstallLog* log) {
    int status = 1;
    {
        TPackageSession session(exePath, packageFile);
        if (!options.SpaceCheck) session.SkipSpaceCheck();
        // The console is a temporary that lives until this call returns, which is as long as the
        // driver refers to it. The block then ends the session before the exit code is logged.
        status = Run(options, session, TConsole(log));
    }
    if (log) log->Exit(status);
    return status;
}

}  // namespace qor
