// The window property of the single-instance protocol: a local socket beside the instance lock
// (its path with ".socket" for ".lock") on which the running runner listens. A second program
// that wants the first one in front connects and sends "raise"; the listener restores the
// window it was given, brings it to the front and raises it. GUI thread only.
#pragma once

#include <QLocalServer>
#include <QPointer>
#include <memory>

#include "runner/core/application.h"

namespace portiva {

class LocalInstanceChannel : public InstanceChannel {
  public:
    explicit LocalInstanceChannel(QWidget* window) : window_(window) {}
    ~LocalInstanceChannel() override;

    static QString socketPath(const std::string& mutexName);

    void raiseRunning(const std::string& name) override;
    void listen(const std::string& name) override;
    void close() override;

  private:
    QPointer<QWidget> window_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace portiva
