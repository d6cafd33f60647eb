#pragma once
// A process-wide policy set for the length of a scope: Set is a setter that
// returns the previous policy, which comes back when the scope ends (also when
// an assertion leaves the test early).

#include <utility>

namespace kestrel::test {

template <class Policy, Policy (*Set)(Policy)>
class ScopedPolicy {
public:
    explicit ScopedPolicy(Policy policy) : m_previous(Set(std::move(policy))) {}
    ~ScopedPolicy() { Restore(); }
    ScopedPolicy(const ScopedPolicy&) = delete;
    ScopedPolicy& operator=(const ScopedPolicy&) = delete;

    // The previous policy again, before the scope ends.
    void Restore() {
        if (!m_bRestored) {
            m_bRestored = true;
            Set(std::move(m_previous));
        }
    }

private:
    Policy m_previous;
    bool m_bRestored = false;
};

}  // namespace kestrel::test
