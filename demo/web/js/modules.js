/*
 * The modules of the demo web application. menuName, menuPath and menuNavigation make up the
 * "menuList" the client receives at login; veskId is the app-store id of a module whose
 * native plugins the client keeps up to date; view picks how app.js shows the module;
 * pluginActions are the page calls its buttons make to the module's plugins (app.js adds the
 * module's path and, with area: true, the rectangle of the page's native area); group sorts
 * the navigation's modules under a heading.
 */
(function (global) {
    'use strict';

    function play(camera) {
        return { label: 'Play ' + camera, method: 'PlayVideo', params: { camera: camera }, area: true };
    }
    var stopVideo = { label: 'Stop', method: 'StopVideo', params: {} };
    function wall(rows, columns) {
        return { label: rows + ' × ' + columns, method: 'ShowVideoWall',
                 params: { rows: rows, columns: columns }, area: true };
    }
    function call(device) {
        return { label: 'Call ' + device, method: 'StartCall', params: { device: device }, area: true };
    }
    var videoActions = [
        play('Entrance'), play('Checkout'), stopVideo,
        { label: 'Download the last 10 minutes', method: 'DownloadRecord',
          params: { camera: 'Entrance', minutes: 10 } },
        { label: 'Export today\'s snapshots', method: 'ExportInspectionImageTogether',
          params: [{ name: 'entrance-0915' }, { name: 'entrance-1230' }, { name: 'checkout-1745' }] }
    ];
    var wallActions = [wall(2, 2), wall(3, 3), wall(4, 4)];

    var HOME = '/client/firstPagePc';
    var NAVIGATION = '/#/client/navitation';
    var USER_INFO = '/#/client/showInfo';
    var DIAGNOSTICS = '/client/diagnostics';

    // Headings of the navigation, in order.
    var groups = ['Video', 'Reports', 'Alarms and messages', 'Intercom', 'Devices', 'Settings'];

    var list = [
        { menuName: 'Home', menuPath: HOME, menuNavigation: false, view: 'home' },
        { menuName: 'Navigation', menuPath: NAVIGATION, menuNavigation: false, view: 'navigation' },
        { menuName: 'Video playback', menuPath: '/basic/#/client/videoPlayBack',
          menuNavigation: true, group: 'Video', veskId: 'video', view: 'plugin',
          pluginActions: videoActions,
          text: 'Recorded video of the store cameras, played by the native video plugin.' },
        { menuName: 'Video shop tour', menuPath: '/evaluation/#/client/videoShop',
          menuNavigation: true, group: 'Video', veskId: 'video', view: 'videoShop',
          text: 'A guided tour through the live video of one store.' },
        { menuName: 'Passenger flow', menuPath: '/passengerFlow/#/client/flowReport/flowOverView',
          menuNavigation: true, group: 'Reports', view: 'flow',
          text: 'Visitors per hour at the store entrances.' },
        { menuName: 'Alarm centre', menuPath: '/alarm/#/client/infoCenter',
          menuNavigation: true, group: 'Alarms and messages', view: 'alarm',
          text: 'Alarms and messages of the stores.' },
        { menuName: 'Video intercom', menuPath: '/client/VideoIntercom', menuNavigation: true,
          group: 'Intercom', veskId: 'intercom', view: 'plugin',
          pluginActions: [call('Door station A'), call('Door station B'),
                          { label: 'Hang up', method: 'EndCall', params: {} }],
          text: 'Talk to the door stations of the sites, through the intercom plugin.' },
        { menuName: 'Call records', menuPath: '/calen/#/client/callRecord', menuNavigation: true,
          group: 'Intercom', view: 'plain', text: 'Calls of the door stations.' },
        { menuName: 'Video wall', menuPath: '/device/#/client/videoWall', menuNavigation: true,
          group: 'Devices', veskId: 'videowall', view: 'plugin', pluginActions: wallActions,
          text: 'Layouts of the video wall, driven by the video-wall plugin.' },
        { menuName: 'Decoder matrix', menuPath: '/device/#/client/decompilerManage',
          menuNavigation: true, group: 'Devices', veskId: 'videowall', view: 'plugin',
          pluginActions: wallActions,
          text: 'Decoders and their outputs.' },
        { menuName: 'Cash register video', menuPath: '/device/#/client/cashRegister',
          menuNavigation: true, group: 'Video', veskId: 'video', view: 'plugin',
          pluginActions: [play('Till 1'), play('Till 2'), stopVideo],
          text: 'Video of the tills beside their receipts.' },
        { menuName: 'Patrol configuration', menuPath: '/basic/#/client/wheelPatrolConfig',
          menuNavigation: true, group: 'Video', view: 'plain',
          text: 'Cameras that the circular playback walks through.' },
        { menuName: 'Local settings', menuPath: '/client/localSettings', menuNavigation: true,
          group: 'Settings', view: 'settings',
          text: 'Settings this computer keeps for video and downloads.' },
        // Reached from the user's own page: calls that try the client out.
        { menuName: 'Client diagnostics', menuPath: DIAGNOSTICS, menuNavigation: false,
          view: 'diagnostics',
          text: 'Each button sends one call to the client, as the service\'s pages do.' }
    ];

    // Modules whose plugins run beside every page: the client loads them at login, so the
    // page asks for their packages then.
    var standing = [
        { veskId: 'download', menuPath: '/#/client/noPage' },
        { veskId: 'msgcenter', menuPath: '/client/MsgCenter' },
        { veskId: 'comexport', menuPath: '/client/ComExport' }
    ];

    // The user's own page is reached from the client's user photo; it is not a menu.
    var userInfo = { menuName: 'My account', menuPath: USER_INFO, menuNavigation: false,
                     view: 'user' };

    function byPath(path) {
        var bare = String(path || '').split('?')[0];
        if (bare === USER_INFO) {
            return userInfo;
        }
        for (var i = 0; i < list.length; ++i) {
            if (list[i].menuPath === bare) {
                return list[i];
            }
        }
        return null;
    }

    function menuList() {
        return list.map(function (m) {
            return { menuName: m.menuName, menuPath: m.menuPath, menuNavigation: m.menuNavigation };
        });
    }

    global.DemoModules = {
        HOME: HOME,
        NAVIGATION: NAVIGATION,
        USER_INFO: USER_INFO,
        DIAGNOSTICS: DIAGNOSTICS,
        groups: groups,
        list: list,
        standing: standing,
        byPath: byPath,
        menuList: menuList
    };
})(window);
