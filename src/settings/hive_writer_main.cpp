// settings_hive_writer HIVE NAME COUNT [FILE_SIZE_LIMIT]
// Writes COUNT settings through Registry2: write i stores the text i under
// NAME, with "%1" in NAME replaced by i. After each write it prints i on its
// own line. With a limit, files may not grow beyond that many bytes.

#include "platform/registry/hive_registry.h"
#include "settings/registry2.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

void LimitFileSize(const char* limit) {
    const rlim_t bytes = std::strtoull(limit, nullptr, 10);
    const rlimit rl{bytes, bytes};
    std::signal(SIGXFSZ, SIG_IGN);  // let the write fail rather than kill us
    setrlimit(RLIMIT_FSIZE, &rl);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s HIVE NAME COUNT [FILE_SIZE_LIMIT]\n", argv[0]);
        return 2;
    }
    if (argc == 5) LimitFileSize(argv[4]);
    platform::HiveRegistry registry(QString::fromLocal8Bit(argv[1]));
    const settings::Registry2 store(registry);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const long long count = std::strtoll(argv[3], nullptr, 10);
    for (long long i = 0; i < count; ++i) {
        const QString text = QString::number(i);
        store.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey,
                             name.contains(u"%1") ? name.arg(text) : name, text);
        std::printf("%lld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
