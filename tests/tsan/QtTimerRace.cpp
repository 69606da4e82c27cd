// A plain data race between a Qt timer handler, as every window handler of ours runs, and a thread of our
// own. Run under ThreadSanitizer with the project's suppressions, it must still be reported: a suppression
// that names a whole Qt library would match the handler's Qt frames and hide it.
#include <thread>

#include <QCoreApplication>
#include <QTimer>

namespace {

int g_counter = 0; // written by both threads without a lock, on purpose

[[gnu::noinline]] void CountOnWorker() {
    for (int i = 0; i < 1000; ++i) {
        ++g_counter;
    }
}

[[gnu::noinline]] void CountInHandler() {
    ++g_counter;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread worker(CountOnWorker);
    QTimer::singleShot(10, &app, [&app] {
        CountInHandler();
        app.quit();
    });
    const int result = QCoreApplication::exec();
    worker.join();
    return result == 0 && g_counter > 0 ? 0 : 1;
}
