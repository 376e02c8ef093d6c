// p32tool: the window, or batch work when the first argument is an option.

#include <iostream>
#include <string>
#include <vector>

#include "p32tool/CommandLine.h"
#include "p32tool/main.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (qor::IsBatchCommandLine(args)) return qor::RunCommandLine(args, std::cout, std::cerr);
    qor::TApplication application(argc, argv);
    application.SetTitle("QOR P32");
    application.CreateForm<qor::TMainForm>(args.empty() ? std::string() : args[0]);
    application.Run();
    return 0;
}
