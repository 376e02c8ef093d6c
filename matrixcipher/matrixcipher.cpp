// matrixcipher: the cipher test window, or one command when arguments are given.

#include <iostream>
#include <string>
#include <vector>

#include "matrixcipher/CommandLine.h"
#include "matrixcipher/main.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    if (argc > 1) return qor::matrixcipher::RunCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
    qor::TApplication app(argc, argv);
    app.CreateForm<qor::matrixcipher::TForm1>();
    app.Run();
    return 0;
}
