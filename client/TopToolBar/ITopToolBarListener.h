#pragma once

#include <QPixmap>
#include <QString>

// What the toolbar shows of the logged-in user: the photo (already downloaded and decoded),
// an optional text and the user name.
struct UserPhotoInfo
{
    QPixmap pixPhoto;
    QString strText;
    QString strUserName;
};

// How the toolbar controller (CTopToolBar) changes the toolbar widget. The widget implements
// it and outlives the controller, which it owns. GUI thread only.
class ITopToolBarListener
{
public:
    virtual void updateLoginStatus(bool bLogined) = 0;
    virtual void updateUserInfo(const UserPhotoInfo &info) = 0;
    virtual void updateLogo(bool bCustom, const QString &strName) = 0;
    // The page switched from one module to another (menu paths).
    virtual void switchMenuBtn(const QString &strPrevious, const QString &strNew) = 0;
    virtual void closeApp() = 0;
    virtual void minSize() = 0;
    virtual void setFullScreen(bool bFullScreen) = 0;
    virtual void showNewMessage() = 0;
    virtual void clearNewMessage() = 0;
    // The page closed the module of this menu path.
    virtual void closeMenuBtn(const QString &strMenuPath) = 0;

protected:
    ~ITopToolBarListener() = default;
};
