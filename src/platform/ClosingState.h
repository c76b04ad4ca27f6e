#pragma once

namespace tavol {

// Tells a document whether the application is closing every document after it already asked
// the user once. The main frame implements it; documents only read it.
class ClosingState {
public:
    virtual ~ClosingState() = default;
    virtual bool isClosingAll() const = 0;
};

} // namespace tavol
