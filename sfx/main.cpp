// The installer's entry point.
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    qor::TApplication app(argc, argv);
    app.SetTitle("QOR Installer");
    app.Run();
    return 0;
}
