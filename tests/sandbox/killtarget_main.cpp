// Stands in for the main program in the sandbox tests: converts one file through a real
// worker process and says "converting" on its output once the worker's decoding child
// reports progress, so that the test can kill it in the middle of that file.
// Arguments: worker path, input, output.

#include "worker/workerclient.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    WorkerClient client(args[1]);
    ConvertParams params;
    params.sampleRate = 22050;
    params.channels = 1;
    params.bitsPerSample = 16;
    params.inputPath = args[2];
    params.outputPath = args[3];
    ConvertControl control;
    bool told = false;
    control.progress = [&told](double) {
        if (!told) {
            std::puts("converting");
            std::fflush(stdout);
            told = true;
        }
    };
    return client.convertFile(params, control).converted() ? 0 : 1;
}
