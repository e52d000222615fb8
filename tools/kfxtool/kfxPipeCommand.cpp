// kfxtool pipe [--flags F] [--write TEXT]... -- PROGRAM [ARG]...: PROGRAM run through the console pipe with the
// flags F (default 0), each TEXT written to its input in order, the input then closed. The output is echoed into
// a text as the pipe's echo window receives it (so flag 2's line prefixes show).
// Prints {"start": Start's result, "output": all text read until the child ended, "pieces": the number of output
// pieces, "ended": whether the end of the output came within 30 s}.

#include "tools/kfxtool/kfxCommands.h"
#include "util/utConsolePipe.h"

#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

int RunPipe(const QStringList& args);
const kfxCommand s_pipe("pipe", "pipe [--flags F] [--write TEXT]... -- PROGRAM [ARG]...", RunPipe);

constexpr int kWaitSeconds = 30;

// What the pipe tells, with the echo it writes into; shared with the pipe object, which may delete itself and,
// when its child does not end in time, outlive the command.
struct Observed
{
    utConsoleEcho echo{64 << 20};
    std::mutex mutex;
    std::condition_variable condition;
    int pieces = 0;
    bool ended = false;
};

class ObservedPipe : public utConsolePipe
{
public:
    ObservedPipe(unsigned flags, std::shared_ptr<Observed> observed)
        : utConsolePipe(flags, &observed->echo), m_keep(observed), m_observed(*observed)
    {
    }
    ~ObservedPipe() override { Stop(); }

    void OnOutput(const QString* text) override
    {
        utConsolePipe::OnOutput(text);
        std::lock_guard lock(m_observed.mutex);
        if (text)
            ++m_observed.pieces;
        else
            m_observed.ended = true;
        m_observed.condition.notify_all();
    }

private:
    std::shared_ptr<Observed> m_keep;
    Observed& m_observed;
};

int RunPipe(const QStringList& args)
{
    unsigned flags = 0;
    QStringList writes;
    qsizetype i = 0;
    for (; i < args.size() && args[i] != QLatin1String("--"); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == QLatin1String("--flags") && more) {
            bool ok = false;
            flags = args[++i].toUInt(&ok, 0);
            if (!ok || flags > 0xFF)
                return kfxFail(QStringLiteral("not a flag value 0 to 255: %1").arg(args[i]));
        } else if (args[i] == QLatin1String("--write") && more) {
            writes << args[++i];
        } else {
            return kfxUsageError(s_pipe);
        }
    }
    if (i + 1 >= args.size())
        return kfxUsageError(s_pipe);
    const QStringList command = args.mid(i + 1);

    auto shared = std::make_shared<Observed>();
    Observed& observed = *shared;
    auto* pipe = new ObservedPipe(flags, shared);
    const int start = pipe->Start(command);
    bool ended = false;
    if (start == utConsolePipe::kStarted) {
        for (const QString& text : writes)
            pipe->Write(text);
        pipe->CloseInput();
        std::unique_lock lock(observed.mutex);
        ended = observed.condition.wait_for(lock, std::chrono::seconds(kWaitSeconds), [&] { return observed.ended; });
    }
    // Without flag 8 the pipe deleted itself at the end of its output; one whose child is still running is left
    // to it (it holds what it writes into).
    if (start != utConsolePipe::kStarted || (flags & utConsolePipe::kKeepObject))
        delete pipe;
    QJsonObject root;
    root[QStringLiteral("start")] = start;
    root[QStringLiteral("output")] = observed.echo.Text();
    root[QStringLiteral("pieces")] = observed.pieces;
    root[QStringLiteral("ended")] = ended;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
