#pragma once
// A list or combo box as the Qt-free layers see it: something to empty and to fill
// with texts. Its kind decides whether a listing may fill it.

#include <cstdint>
#include <string>

namespace kestrel {

class IListTarget {
public:
    enum class Kind { ListBox, ComboBox, Other };

    virtual ~IListTarget() = default;
    virtual Kind GetKind() const = 0;
    virtual void ResetContent() = 0;
    virtual void AddString(const std::string& text) = 0;
    // An entry that carries a number of the caller's (where the entry ends up
    // in a sorted control, the number still names what it shows).
    virtual void AddItem(const std::string& text, std::intptr_t nData) {
        static_cast<void>(nData);
        AddString(text);
    }
};

// A list box that keeps nothing: for callers that want only the listing's
// side (the database object's identities of the tables it lists).
class CNullListTarget final : public IListTarget {
public:
    Kind GetKind() const override { return Kind::ListBox; }
    void ResetContent() override {}
    void AddString(const std::string&) override {}
};

}  // namespace kestrel
