#pragma once

#include "platform/files/UniqueFd.h"

#include <string>

namespace Platform {

// Keeps one running copy of an application per user. The first copy holds an flock on
// "<name>.lock" and listens on the Unix socket "<name>.socket" in the user's private
// runtime folder. A later copy finds the lock taken, connects to the socket (the
// connection is the whole notice: nothing is sent) and can then end; the first copy polls
// for such notices and brings itself to the front. Connections from other users are
// ignored (the peer's user id is checked). The lock goes with the process that held it,
// so a copy that crashed or was killed never blocks the next start.
//
// When the folder, the lock file or the socket cannot be made, the copy counts as the
// first: a broken set-up never stops the program from running.
class SingleInstance {
public:
    // name: the application's name; bytes other than letters, digits, '.', '-' and '_'
    // become '_' in the file names. folder: where the files live; empty means
    // RuntimeFolder().
    explicit SingleInstance(const std::string& name, const std::string& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other copy of the application is running (this one holds the lock).
    bool IsFirst() const { return mFirst; }

    // For a later copy: tells the first copy to come to the front. Waits through the short
    // time between the first copy taking the lock and listening. True when delivered.
    bool NotifyFirst();

    // For the first copy: takes, without waiting, every notice that arrived since the
    // last call. True when at least one came from this user.
    bool PollBringToFront();

    const std::string& SocketPath() const { return mSocketPath; }

    // The user's private runtime folder: $XDG_RUNTIME_DIR when it is an absolute folder
    // owned by this user and closed to others, else "/tmp/zorva-<uid>" (made with mode
    // 0700 and checked the same way). Empty when neither can be used.
    static std::string RuntimeFolder();

private:
    void Listen();

    bool mFirst = true;
    std::string mLockPath;
    std::string mSocketPath;
    UniqueFd mLock;
    UniqueFd mListener;
};

} // namespace Platform
