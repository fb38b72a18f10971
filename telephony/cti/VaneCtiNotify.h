// VaneCtiCallNotify, VaneCtiLineNotify, VaneCtiUserNotify: the event interfaces of the CTI connection.
#pragma once

class ECtiCallInfo;
class ECtiLineProps;
class ECtiUserProps;

// Every operation does nothing unless a derived class (the COM layer) overrides it.
// Records live only for the duration of the call.
class VaneCtiCallNotify {
public:
    virtual void CallOffering(const ECtiCallInfo &) {}
    virtual void CallDialing(const ECtiCallInfo &) {}
    virtual void CallRingback(const ECtiCallInfo &) {}
    virtual void CallConnected(const ECtiCallInfo &) {}
    virtual void CallHold(const ECtiCallInfo &) {}
    virtual void RemotePartyChanged(const ECtiCallInfo &) {}
    virtual void CallBusy(const ECtiCallInfo &) {}
    virtual void CallDisconnect(const ECtiCallInfo &) {}
    virtual void CallDestroyed(const ECtiCallInfo &) {}

protected:
    ~VaneCtiCallNotify() = default;
};

class VaneCtiLineNotify {
public:
    virtual void LineCreated(const ECtiLineProps &) {}
    virtual void LineRemoved(const ECtiLineProps &) {}
    virtual void LinePropsChanged(const ECtiLineProps &) {}
    virtual void LineStateChanged(const ECtiLineProps &) {}

protected:
    ~VaneCtiLineNotify() = default;
};

class VaneCtiUserNotify {
public:
    virtual void UserPropsChanged(const ECtiUserProps &) {}

protected:
    ~VaneCtiUserNotify() = default;
};
