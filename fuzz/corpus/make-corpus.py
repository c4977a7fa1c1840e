#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into the folders beside this script: real
page calls for every method of the web message queue's table, service answers, configuration
files, notices, and hostile zip archives (names leaving the folder, links, bombs). Run it
again after changing it; the files it writes are kept in the repository."""

import io
import json
import os
import re
import shutil
import stat
import struct
import warnings
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# The duplicate entry is meant.
warnings.filterwarnings('ignore', message='Duplicate name')


def write(harness, name, content):
    folder = os.path.join(HERE, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(content, str):
        content = content.encode('utf-8')
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(content)


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(',', ':'))


def call(method, params):
    return compact({'method': method, 'params': params})


ENV = compact({
    'iotOpen': {'host': 'iot.example', 'port': '8443', 'scheme': 'https'},
    'qrOpen': {'host': 'qr.example', 'port': '443', 'scheme': 'https'},
    'sipServer': {'host': 'sip.example', 'port': '5060'},
    'hvHeartbeatServer': {'scheme': 'https', 'host': 'hb.example', 'port': '443'},
    'hvServer': {'scheme': 'https', 'host': 'platform.example', 'port': '443'},
    'hvWeb': 'https://web.example/'})

LOGIN = {
    'userName': 'shop.admin', 'name': 'Ada Lindqvist', 'userType': '2',
    'userPhoto': 'https://cdn.example/photo.png', 'accountType': 1,
    'phone': '+46 70 000 00 00', 'companyId': 4711, 'id': 1234567890123,
    'token': 'tok-123', 'qrToken': 'qr-456', 'salt': 'pepper',
    'menuList': [
        {'menuName': 'Navigation', 'menuPath': '/#/client/navitation', 'menuNavigation': True},
        {'menuName': 'Wheel patrol', 'menuPath': '/basic/#/client/wheelPatrolConfig',
         'menuNavigation': False}],
    'noPossessPcBtnList': ['recordBack_download'],
    'functionConfig': {'waterMark': 1},
    'logoName': 'Filiale Nord', 'logoImagePath': '/logo/nord.png'}

PAGE_CALLS = {
    'webinited': call('WebInited', {}),
    'getclientinfo': call('GetClientInfo', {}),
    'notifyloginsucc': call('NotifyLoginSucc', LOGIN),
    'notifyloginout': call('NotifyLoginOut', {}),
    'closeapp': call('CloseApp', {}),
    'minsize': call('MinSize', {}),
    'openurl': call('OpenUrl', {'url': 'https://www.example/manual'}),
    'userinfomodify': call('UserInfoModify', {'userName': 'bob', 'token': 'tok-9'}),
    'notifyswitchmoudle': call('NotifySwitchMoudle', {'menuPath': '/client/firstPagePc'}),
    'localconfig-read': call('LocalConfig', {'isRead': True}),
    'localconfig-write': call('LocalConfig', {
        'isRead': False, 'videoPath': '/rec', 'imgPath': '/pic', 'isOnDev': True,
        'isOnChn': True, 'isOnRate': False, 'isOnIvs': False, 'recordType': 0,
        'isOpenBallSwitch': True, 'decodeType': 0, 'talkType': 2, 'streamType': 0}),
    'savestorename': call('SaveStoreName', {'storeName': 'Filiale Süd 店铺 🏪'}),
    'exportinspection': call('ExportInspectionImageTogether',
                             [{'url': 'https://cdn.example/1.jpg'}, {'url': 'x'}]),
    'loginuserinfo': call('LoginUserInfo', {
        'userName': 'bob', 'password': 'demo', 'productName': 'Köpmannen',
        'baseProductType': 3, 'instructionsUrl': '/manual/index.html', 'envInfo': ENV}),
    'fullscreen': call('FullScreen', {'bFullScreen': True}),
    'other': call('loadAppPluginsNotify', {'veskId': 'video', 'menuPath': '/basic/#/x'}),
    'notice': call('showPublicMsgDialog', {'title': 'Maintenance', 'content': '<b>Sunday</b>'}),
    'repeated-key': '{"method":"LocalConfig","params":{"isRead":false},"params":{"x":1}}',
    'no-params': '{"method":"GetClientInfo"}',
    'array': '[1,2]',
}
for name, text in PAGE_CALLS.items():
    write('fuzz_pagecall', name, text)
    write('fuzz_jsonreader', name, text)
    write('fuzz_secretmask', name, text)

for name, text in {
    'unicode-keys': '{"\\u00e9":1,"é2":{"\\ud83d\\ude00":[true,false,null,-0.5e+3]}}',
    'alias-keys': '{"a":1,"\\u0061":2}',
    'deep': '[' * 40 + ']' * 40,
    'numbers': '[0,-0,1e400,123456789012345678901234567890,1.5E-7]',
}.items():
    write('fuzz_jsonreader', name, text)
write('fuzz_secretmask', 'nested-secrets',
      compact({'a': {'password': 'p', 'list': [{'token': 't'}]}, 'salt': {'token': 'x'}}))

# Relay steps: hellos with and without the key, ports, calls, the channel coming up.
KEY = 'fuzz-key'
HELLO = 'ZoCefRenderer.Relay'
RELAY = {
    'honest': [['hello', [HELLO, KEY], 'https://frame.example', 1],
               ['port', 0, ['r', '{"method":"x","params":{}}']],
               ['port', 0, ['m', 'method', 'param']], ['port', 0, ['f', True]], ['ready']],
    'forged': [['hello', HELLO, 'https://evil.example', 1],
               ['hello', [HELLO, 'guess'], 'https://evil.example', 1],
               ['port', 0, ['m', 5, {}]], ['port', 0, None]],
    'before-ready': [['call', '{"method":"a","params":{}}'],
                     ['main', '["m","p"]'], ['hello', [HELLO, KEY], 'null', 1],
                     ['port', 0, ['r', 'x']], ['ready'], ['call', 'after']],
    'shapes': [['hello', [HELLO, KEY], 'https://frame.example', 1], ['ready'],
               ['port', 0, ['r']], ['port', 0, ['r', 1]], ['port', 0, ['m', 'a']],
               ['port', 0, ['f', 'yes']], ['port', 0, {'0': 'r', '1': 'x', 'length': 2}],
               ['port', 0, ['r', 'x', 'extra']]],
}
for name, steps in RELAY.items():
    write('fuzz_bridgerelay', name, compact(steps))

VERSION = {
    'current': {'code': 0, 'msg': 'success', 'data': {
        'version': 'V1.000.0000001.12.R', 'filesize': '1048576',
        'url': 'https://updates.example/Korvel.zip', 'leastVersion': 'V1.000.0000001.3.R',
        'desc': 'Faster start-up.'}},
    'number-size': {'code': 0, 'data': {'version': 'V1.000.0000002.0.R', 'filesize': 1048576}},
    'no-data': {'code': 0},
}
for name, answer in VERSION.items():
    write('fuzz_versionanswer', name, compact(answer))
write('fuzz_versionanswer', 'not-an-object', '["V1.000.0000001.3.R"]')

SERVER = {'host': '127.0.0.1', 'port': '18080', 'scheme': 'http'}
SESSION = {
    'p2p': {'code': 0, 'msg': 'success', 'data': {
        'p2pServer': SERVER, 'relayServer': dict(SERVER, port=18081), 'expireTime': 1767225600}},
    'p2p-number-port': {'code': 0, 'data': {'p2pServer': {'host': 'p2p.example', 'port': 443}}},
    'tokens': {'code': 0, 'msg': 'success', 'data': {'tokens': [
        {'deviceId': 'DEMO-NVR-0001', 'token': '9f86d081884c7d65', 'expireTime': 1767225600},
        {'deviceId': '', 'token': 'x'}, {'token': 'no device'}, 'not an object']}},
}
for name, answer in SESSION.items():
    write('fuzz_sessionanswer', name, compact(answer))

ROOT = os.path.dirname(os.path.dirname(HERE))
os.makedirs(os.path.join(HERE, 'fuzz_configini'), exist_ok=True)
DEFAULTS = os.path.join(ROOT, 'platform', 'Ostmark', 'defaults')
shutil.copy(os.path.join(DEFAULTS, 'Localcfg.ini'),
            os.path.join(HERE, 'fuzz_configini', 'Localcfg.ini'))
# The shipped ClientInfo.ini is made at build time from its template, with the version of the
# top-level CMakeLists.txt.
with open(os.path.join(ROOT, 'CMakeLists.txt'), encoding='utf-8') as f:
    VERSION = re.search(r'set\(KORVEL_VERSION "([^"]+)"', f.read()).group(1)
with open(os.path.join(DEFAULTS, 'ClientInfo.ini.in'), encoding='utf-8') as f:
    write('fuzz_configini', 'ClientInfo.ini', f.read().replace('@KORVEL_VERSION@', VERSION))
write('fuzz_configini', 'user-store.ini', '\n'.join([
    '[General]', 'streamType=1', 'talkType=0',
    '[RecordConfig]', 'Path=/home/user/records', 'Source=1',
    '[LogoInfo]', 'ImagePath=/logo.png', 'Name="Filiale \\"Nord\\""',
    '[Web]', 'TrustedOrigins=https://a.example, http://b.example:81',
    '[OpenGL]', 'use=15', '[Video]', 'InstantReplayTime=-1']) + '\n')
write('fuzz_configini', 'odd-syntax.ini',
      '[Type\nProgram=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x12)\n[%U4E2D]\nkey\\with\\slashes=1\n'
      '[Web]\nLoginUrl=@ByteArray(abc)\nTrustedOrigins="unterminated\n')

NOTICES = {
    'plain': {'title': 'Maintenance', 'content': 'Tonight from 22:00.'},
    'markup': {'title': '<b>Maintenance</b>', 'content':
               '<p>Tonight <b>bold</b> <i>italic</i> <a href="https://x.example">link</a></p>'
               '<ul><li>one</li></ul><table border="1"><tr><td>cell</td></tr></table>'},
    'resources': {'title': '<img src="/dev/zero">Title', 'content':
                  '<html><head><link rel="stylesheet" href="/etc/passwd"></head><body>'
                  '<img src="/dev/zero"><img src="file:///etc/hostname" width="99999" '
                  'height="99999"><table background="/dev/zero"><tr><td>x</td></tr></table>'
                  '<p style="background-image: url(/dev/zero)">y</p></body></html>'},
}
for name, notice in NOTICES.items():
    write('fuzz_noticedialog', name, compact(notice))

# Calls of the message centre's dialog page, in its envelope.
DIALOG = {
    'opened': {'method': 'MessageToClient', 'id': 7, 'async': False,
               'params': {'type': 3, 'id': 'm1'}},
    'other-method': {'method': 'CloseDialog', 'id': 8, 'async': False, 'params': {}},
    'no-async': {'method': 'MessageToClient', 'id': 4, 'params': {'type': 3, 'id': 'm1'}},
}
for name, call_ in DIALOG.items():
    write('fuzz_dialogcall', name, compact(call_))

STORE = {'code': 0, 'msg': 'success', 'data': {'microApplicationList': [
    {'name': 'Alboro', 'pcPackageFileName': 'http://127.0.0.1:18080/download/Alboro.zip',
     'lowestVersion': '1.0.0', 'version': '1.2.0', 'forceUpdate': 1},
    {'name': 'Birkel', 'pcPackageFileName': 'http://127.0.0.1:18080/download/Birkel.zip',
     'version': '2.0.0', 'forceUpdate': '1'}]}}
write('fuzz_pluginstore', 'answer', compact(STORE))
write('fuzz_pluginstore', 'empty', compact({'code': 0, 'data': {}}))
write('fuzz_plugincatalogue', 'catalogue',
      json.dumps({'plugins': [{'name': 'Alboro', 'version': '1.2.0'},
                              {'name': 'Birkel', 'version': '2.0.0'}]}, indent=4))
write('fuzz_plugincatalogue', 'wrong-types', compact({'plugins': [{'name': 7}, 'x']}))

for name in ['Alboro.dll', 'a/b/c.txt', './x', 'dir/', '../evil', 'a/../../evil', '/etc/x',
             'C:/x', 'c:\\x', 'a\\..\\x', 'a/./b', 'a//b', 'x\x00y', '..', '.../x', 'a/..',
             'ÄÖ/中文.txt', 'file:stream']:
    safe = ''.join(c if c.isalnum() else '_' for c in name) or 'empty'
    write('fuzz_zipentry', safe, name)


def archive(name, entries):
    """entries: (name, data, unix mode or None)"""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
        for entry_name, data, mode in entries:
            info = zipfile.ZipInfo(entry_name)
            info.compress_type = zipfile.ZIP_DEFLATED
            if mode is not None:
                info.external_attr = mode << 16
            z.writestr(info, data)
    for harness in ('fuzz_zipunpack', 'fuzz_updateunpack'):
        write(harness, name, buffer.getvalue())


archive('plain', [('Alboro.dll', b'library', None), ('res/', b'', None),
                  ('res/icon.png', b'png', None)])
archive('dot-dot', [('../outside.txt', b'x', None)])
archive('deep-dot-dot', [('a/b/../../../outside.txt', b'x', None)])
archive('absolute', [('/tmp/korvel-fuzz-absolute', b'x', None)])
archive('backslash', [('..\\outside.txt', b'x', None)])
archive('drive', [('C:/outside.txt', b'x', None)])
archive('symlink-out', [('link', '../other', stat.S_IFLNK | 0o777),
                        ('link/escaped.txt', b'x', None)])
archive('symlink-abs', [('etc', '/etc', stat.S_IFLNK | 0o777), ('etc/passwd', b'x', None)])
archive('file-then-dir', [('a', b'file', None), ('a/b', b'x', None)])
archive('dir-then-file', [('a/', b'', None), ('a', b'file', None)])
archive('duplicate', [('same.txt', b'one', None), ('same.txt', b'two', None)])
archive('bomb', [('zeros.bin', b'\0' * (4 * 1024 * 1024), None)])
archive('many', [('f%04d' % i, b'', None) for i in range(300)])
for harness in ('fuzz_zipunpack', 'fuzz_updateunpack'):
    write(harness, 'not-a-zip', b'PK\x03\x04 but then nothing')

# The updater's command line, one argument per line: address, size, forced, client version,
# description, client process id, render process name, confirmation text, SHA-256.
DIGEST = '9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08'
UPDATE = {
    'zip': ['https://updates.example/KorvelSetup_V1.2.zip', '1048576', 'false',
            'V1.000.0000001.3.R', 'Faster start-up.', '4242', 'ZoCefRender', 'Install now?',
            DIGEST],
    'installer': ['http://127.0.0.1:18080/download/KorvelSetup.run?v=2', '2048', 'true',
                  'V1.000.0000001.3.R', '', '1', 'ZoCefRender', ''],
    'escaped-name': ['https://updates.example/a/..%2F..%2Fevil.zip', '10', 'false', '', '',
                     '1', '', '', 'XYZ'],
    'local-file': ['file:///etc/passwd', '10', 'false', '', '', '1', '', ''],
}
for name, arguments in UPDATE.items():
    write('fuzz_updatepackage', name, '\n'.join(arguments))

# Rich text as pages and services send it: ordinary markup, and markup that Qt lays out for
# seconds or whose nesting its parser reads deeper than it looks.
def repeated(part, times):
    return part * times


MARKUP = {
    'ordinary.html': '<p>Maintenance <b>tonight</b>, see <a href="https://x.example/">the plan'
                     '</a>.</p><ul><li>Login<ul><li>Web</li></ul></li></ul><table border="1">'
                     '<tr><th>When</th><th colspan="2">What</th></tr><tr><td>22:00</td>'
                     '<td rowspan="2">all</td><td>DB</td></tr></table>',
    'document.html': '<!DOCTYPE html><html><head><title>T</title><style>p { color: red }'
                     '</style></head><body><!-- note --><p style="margin-left: 8px">x<br/>y'
                     '</p></body></html>',
    'deep-tables.html': repeated('<table border="1"><tr><td>a</td><td>', 20) + 'inner'
                        + repeated('</td></tr></table>', 20),
    'section-cells.html': '<table><tr><td>' + repeated('<tbody><td>', 12) + 'x',
    'closed-rows.html': repeated('<tr/><td>', 12) + 'x',
    'list-items.html': '<ul>' + repeated('<li>item', 400) + '</ul>',
    'wide-grid.html': '<table><tr><td colspan="64">h</td></tr>'
                      + repeated('<tr><td>c</td></tr>', 40) + '</table>',
    'sloppy.html': '<p>one<p>two<b>x<p>three<ul><li>a<li>b</ul><table><tr><td>x<td>y<tr><td>z'
                   '</table><dl><dd>d<dt>t</dl>',
    'quirks.html': '<p>a <= b</p><"td">q</td><t&#97;ble><b title=\'a\\\'>x</b>\'>y<!-x-->'
                   '<span style="display:block">z</span>',
}
for name, markup in MARKUP.items():
    write('fuzz_receivedmarkup', name, markup)


# Pictures as the toolbar downloads them: small ones of each raster format, and SVGs that
# name a picture and a named pipe in the folder the harness makes.
def png(width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    rows = b''.join(b'\0' + bytes(rgb) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def bmp(width, height, rgb):
    row = bytes(reversed(rgb)) * width
    row += b'\0' * (-len(row) % 4)
    pixels = row * height
    return (b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54)
            + struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835,
                          0, 0)
            + pixels)


def svg(href):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
            ' width="64" height="64"><image x="0" y="0" width="64" height="64" xlink:href="%s"/>'
            '</svg>' % href)


PICTURES_FOLDER = '/tmp/korvel-fuzz-pictures'
PICTURES = {
    'red.png': png(8, 8, (255, 0, 0)),
    'wide.png': png(9000, 1, (0, 0, 255)),
    'red.bmp': bmp(8, 8, (255, 0, 0)),
    'red.gif': bytes.fromhex('47494638396101000100800000ff00000000002c00000000010001000002024401'
                             '003b'),
    'red.jpg': bytes.fromhex(
        'ffd8ffe000104a46494600010101006400640000ffdb004300281c1e231e19282321232d2b28303c6441'
        '3c37373c7b585d4964918099968f808c8aa0b4e6c3a0aadaad8a8cc8ffcbdaeef5ffffff9bc1fffffffa'
        'ffe6fdfff8ffdb0043012b2d2d3c353c76414176f8a58ca5f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8'
        'f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8ffc00011080008000803'
        '012200021101031101ffc4001f0000010501010101010100000000000000000102030405060708090a0b'
        'ffc400b5100002010303020403050504040000017d010203000411051221314106135161072271143281'
        '91a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a434445464748'
        '494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899'
        '9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5'
        'e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405'
        '060708090a0bffc400b51100020102040403040705040400010277000102031104052131061241510761'
        '711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a3536373839'
        '3a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a'
        '92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7'
        'd8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00ab45145739ec1f'
        'ffd9'),
    'local-picture.svg': svg(PICTURES_FOLDER + '/red.png'),
    'named-pipe.svg': svg(PICTURES_FOLDER + '/pipe'),
}
for name, content in PICTURES.items():
    write('fuzz_picturedecoder', name, content)

# Answers to the small POSTs, each behind the byte that picks the size of the pieces read.
HTTP_ANSWERS = {
    'length': b'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello',
    'chunked': b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n'
               b'5;x=y\r\nhello\r\n0\r\nTrailer: t\r\n\r\n',
    'interim': b'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n',
    'until-close': b'HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nall of it',
    'error': b'HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nSet-Cookie: a=b\r\n\r\nnope',
    'two-answers': b'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nHTTP/1.1 200 OK\r\n\r\n',
}
for name, content in HTTP_ANSWERS.items():
    write('fuzz_httpanswer', name, bytes([len(name)]) + content)
