// Runs every file of the given folders (or the given files) through one fuzz target's
// reader and properties: the regression test of its seeds and reproducers, built with any
// compiler. A broken property aborts, which fails the test.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo given(QString::fromLocal8Bit(argv[i]));
        QFileInfoList files;
        if (given.isDir())
            files = QDir(given.filePath()).entryInfoList(QDir::Files, QDir::Name);
        else
            files << given;
        for (const QFileInfo &file : files) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.filePath()));
                return 1;
            }
            const QByteArray bytes = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs read\n", inputs);
    return inputs > 0 ? 0 : 1; // an empty corpus tests nothing
}
