#include "sfx/Unattended.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Paths.h"
#include "sfx/smain.h"

namespace qor {

namespace {

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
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

[[noreturn]] void Fail(const std::string& reason) { throw Failure{reason}; }

class TDriver {
public:
    TDriver(TSfxForm& form, TUnattendedOptions options) : form_(form), options_(std::move(options)) {}

    void Run() {
        // The record is looked up again here: a registry that cannot be read
        // raises its error, and is never taken for "not installed".
        const bool recorded = form_.AppRecorded();
        if (form_.State.Page == pgMaintenance) {
            Maintain();
            return;
        }
        if (recorded) Fail("the installed application's record could not be read at start-up");
        if (options_.Remove || options_.Modify) Fail("\"" + form_.Script.AppName + "\" is not installed");
        Install();
    }

private:
    void Next() { form_.NextBtnClick(form_.NextBtn); }

    void Maintain() {
        if (options_.Remove) {
            form_.ChooseMaintenance(TMaintenanceChoice::Remove);
            Next();
            return;
        }
        if (options_.Modify) {
            form_.ChooseMaintenance(TMaintenanceChoice::Modify);
            Next();
            if (form_.State.Page != pgComponents) Fail("the installed application's record is gone");
            CheckExactly(*options_.Modify);
            Next();
            return;
        }
        // Installed again without a folder or group given: where it is now,
        // so that the record keeps pointing at every file it made.
        std::string folder, group;
        if (form_.RecordedPlaces(folder, group)) {
            if (options_.Dir.empty()) options_.Dir = folder;
            if (!options_.ShortcutGroup) options_.ShortcutGroup = group;
        }
        form_.ChooseMaintenance(TMaintenanceChoice::Reinstall);
        Next();
        Install();
    }

    // Next, page by page, making the choices each page asks for, until the
    // wizard closes after the installation.
    void Install() {
        if (!options_.Dir.empty()) form_.SetInstallFolder(options_.Dir);
        if (options_.ShortcutGroup) form_.SetShortcutGroup(*options_.ShortcutGroup);
        constexpr int kMostPages = 16;
        for (int step = 0; form_.Visible() && step < kMostPages; ++step) {
            const TPageIndex page = form_.State.Page;
            if (page == pgLicense && !options_.AcceptLicense) Fail("the licence must be accepted: add --accept-license");
            if (page == pgSetupType) ChooseType();
            if (page == pgComponents && options_.Components) CheckExactly(*options_.Components);
            Next();
        }
        if (form_.Visible()) Fail("the wizard did not come to an end");
    }

    void ChooseType() {
        const std::string type = options_.Type.empty() ? "normal" : options_.Type;
        const TSetupTypes offered = form_.Script.SetupTypes;
        if (type == "normal") {
            form_.ChooseSetupType(TSetupType::Normal);
        } else if (type == "minimal" && OffersMinimal(offered)) {
            form_.ChooseSetupType(TSetupType::Minimal);
        } else if (type == "custom" && OffersCustom(offered)) {
            form_.ChooseSetupType(TSetupType::Custom);
        } else {
            Fail("this installer offers no " + type + " setup type");
        }
        if (options_.Components && type != "custom") Fail("--components needs --type custom");
    }

    // The components page checks exactly the named features, and then the
    // mandatory ones, as a user's click would leave them.
    void CheckExactly(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (!form_.Script.FindFeature(name)) Fail("no feature \"" + name + "\" in this installer");
        form_.CheckFeatures(names);
    }

    TSfxForm& form_;
    TUnattendedOptions options_;
};

bool ErrorShown(const TScriptedDialogs& dialogs) {
    return std::any_of(dialogs.Asked().begin(), dialogs.Asked().end(), [](const TScriptedDialogs::Question& q) {
        return q.Kind == "message" && (q.Flags & 0xf0) == MB_ICONERROR;
    });
}

}  // namespace

bool ParseUnattendedOption(const std::vector<std::string>& args, std::size_t& i, TUnattendedOptions& options,
                           std::string& error) {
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
            value = args[++i];
        }
        return true;
    };
    const std::vector<std::pair<std::string, std::function<void()>>> flags = {
        {"--silent", [&] { options.Silent = true; }},
        {"--accept-license", [&] { options.AcceptLicense = true; }},
        {"--remove", [&] { options.Remove = true; }},
    };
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
        if (error.empty() && (options.Dir.size() < 2 || options.Dir[1] != ':'))
            error = "--dir takes a path on a drive of the prefix, such as C:\\Program Files\\App";
    } else if (name == "--shortcut-group") {
        if (takeValue()) options.ShortcutGroup = value;
    } else {
        return false;
    }
    ++i;
    return true;
}

int RunUnattended(TSfxForm& form, const TUnattendedOptions& options, const TScriptedDialogs& dialogs) {
    if (Application->Terminated() || !form.Visible()) {
        if (!ErrorShown(dialogs)) std::fprintf(stderr, "sfx: no installer package found\n");
        return 1;
    }
    try {
        TDriver(form, options).Run();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "sfx: %s\n", failure.reason.c_str());
        if (form.Visible()) form.Close();
        return 1;
    } catch (const std::exception& error) {
        Application->ShowException(error);
        if (form.Visible()) form.Close();
        return 1;
    }
    if (form.Visible()) form.Close();
    return ErrorShown(dialogs) ? 1 : 0;
}

}  // namespace qor
