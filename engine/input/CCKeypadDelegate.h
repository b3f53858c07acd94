#pragma once
// What receives the back and menu keys. A delegate must also be a CCObject: its handler retains
// it.
namespace q2d {

class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace q2d
