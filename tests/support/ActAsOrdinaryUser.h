#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace selvaro::test {

// The tests run as root in CI, and root ignores file permissions. While this
// lives, a root process acts as "nobody" so that a read-only folder or file
// stops it as it stops the operator. Folders the test makes must be
// reachable by that user (mode 0755 or wider; QTemporaryDir makes 0700). The
// group changes too, or root's group would decide instead of "others"; and
// the real ids change, since access(2) asks about them. The saved ids stay
// root: the way back.
class ActAsOrdinaryUser
{
public:
    ActAsOrdinaryUser()
    {
        if (geteuid() == 0) {
            m_groupSwitched = setresgid(NobodyId, NobodyId, 0) == 0;
            m_userSwitched = setresuid(NobodyId, NobodyId, 0) == 0;
        }
        m_ok = geteuid() != 0 && getuid() != 0;
    }
    ~ActAsOrdinaryUser()
    {
        if (m_userSwitched)
            (void)!setresuid(0, 0, 0);
        if (m_groupSwitched)
            (void)!setresgid(0, 0, 0);
    }
    ActAsOrdinaryUser(const ActAsOrdinaryUser&) = delete;
    ActAsOrdinaryUser& operator=(const ActAsOrdinaryUser&) = delete;

    // False when the process stays root, so permissions cannot be tested.
    bool ok() const { return m_ok; }

    // The user (and group) the process acts as: "nobody" and "nogroup".
    static constexpr id_t UserId = 65534;

private:
    static constexpr id_t NobodyId = UserId;
    bool m_userSwitched = false;
    bool m_groupSwitched = false;
    bool m_ok = false;
};

} // namespace selvaro::test
