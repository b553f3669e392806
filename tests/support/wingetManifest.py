"""Checks the winget manifest the build made (DIST/winget) against the rules of winget's manifest
schema 1.10.0 (version, installer and defaultLocale files): required fields, types, patterns,
enumerations, lengths and no unknown field; and against the setup it describes (version,
checksum, switches, return codes). Prints one "ok:"/"FAIL:" line per finding.

    python3 wingetManifest.py DIST VERSION

With PLX_WINGET_SCHEMAS set to a folder holding winget's own schema files
(manifest.version.1.10.0.json, manifest.installer.1.10.0.json,
manifest.defaultLocale.1.10.0.json) and python3-jsonschema installed, each file is also
validated against them."""
import hashlib
import json
import os
import re
import sys

import yaml

dist, version = sys.argv[1], sys.argv[2]
failed = 0


def report(good, what):
    global failed
    print(("ok: " if good else "FAIL: ") + what)
    failed += 0 if good else 1


# The schema's shared definitions.
ID = r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'
VERSION = r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'
LOCALE = r'^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$'
PART = r'(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])'
MANIFEST_VERSION = '^' + PART + r'(\.' + PART + '){2}$'
OS_VERSION = '^' + PART + r'(\.' + PART + '){0,3}$'
URL = r'^([Hh][Tt][Tt][Pp][Ss]?)://.+$'
SHA256 = r'^[A-Fa-f0-9]{64}$'
RESPONSES = {'packageInUse', 'packageInUseByApplication', 'installInProgress', 'fileInUse', 'missingDependency',
             'diskFull', 'insufficientMemory', 'invalidParameter', 'noNetwork', 'contactSupport',
             'rebootRequiredToFinish', 'rebootRequiredForInstall', 'rebootInitiated', 'cancelledByUser',
             'alreadyInstalled', 'downgrade', 'blockedByPolicy', 'systemNotSupported', 'custom'}


def text(pattern=None, lo=None, hi=None, enum=None, const=None):
    def check(v):
        if not isinstance(v, str):
            return 'not a string'
        if pattern and not re.search(pattern, v):
            return 'does not match ' + pattern
        if lo is not None and len(v) < lo or hi is not None and len(v) > hi:
            return 'length %d outside %s..%s' % (len(v), lo, hi)
        if enum and v not in enum:
            return 'not one of ' + ', '.join(sorted(enum))
        if const is not None and v != const:
            return 'not ' + const
        return None
    return check


def array(item, hi=None, unique=True):
    def check(v):
        if not isinstance(v, list):
            return 'not a list'
        if hi is not None and len(v) > hi:
            return 'more than %d items' % hi
        if unique and len({json.dumps(x, sort_keys=True) for x in v}) != len(v):
            return 'items not unique'
        for x in v:
            why = item(x)
            if why:
                return 'item %r: %s' % (x, why)
        return None
    return check


def obj(fields, required=()):
    def check(v):
        if not isinstance(v, dict):
            return 'not a mapping'
        for name in required:
            if name not in v:
                return 'lacks ' + name
        for name, value in v.items():
            if name not in fields:
                return 'unknown field ' + name
            why = fields[name](value)
            if why:
                return '%s %s' % (name, why)
        return None
    return check


def return_code(v):
    if not isinstance(v, int) or isinstance(v, bool) or v == 0 or not -2147483648 <= v <= 4294967295:
        return 'not a non-zero 32-bit exit code'
    return None


switches = obj({k: text(lo=1, hi=2048 if k == 'Custom' else 512)
                for k in ('Silent', 'SilentWithProgress', 'Interactive', 'InstallLocation', 'Log', 'Upgrade',
                          'Custom', 'Repair')})
product_code = text(lo=1, hi=255)
arp_entry = obj({'DisplayName': text(lo=1, hi=256), 'Publisher': text(lo=1, hi=256),
                 'DisplayVersion': text(lo=1, hi=128), 'ProductCode': product_code, 'UpgradeCode': product_code,
                 'InstallerType': text(enum={'msix', 'msi', 'appx', 'exe', 'zip', 'inno', 'nullsoft', 'wix', 'burn',
                                             'pwa', 'portable', 'advancedInstaller'})})
common = {
    'MinimumOSVersion': text(OS_VERSION),
    'InstallerType': text(enum={'msix', 'msi', 'appx', 'exe', 'zip', 'inno', 'nullsoft', 'wix', 'burn', 'pwa',
                                'portable', 'advancedInstaller'}),
    'Scope': text(enum={'user', 'machine'}),
    'InstallModes': array(text(enum={'interactive', 'silent', 'silentWithProgress'}), hi=3),
    'InstallerSwitches': switches,
    'InstallerSuccessCodes': array(return_code, hi=16),
    'ExpectedReturnCodes': array(obj({'InstallerReturnCode': return_code, 'ReturnResponse': text(enum=RESPONSES),
                                      'ReturnResponseUrl': text(URL, hi=2048)},
                                     required=('InstallerReturnCode', 'ReturnResponse')), hi=128, unique=False),
    'UpgradeBehavior': text(enum={'install', 'uninstallPrevious', 'deny'}),
    'UnsupportedArguments': array(text(enum={'log', 'location'})),
    'ElevationRequirement': text(enum={'elevationRequired', 'elevationProhibited', 'elevatesSelf'}),
    'ProductCode': product_code,
    'AppsAndFeaturesEntries': array(arp_entry, hi=128),
}
installer = obj(dict(common, Architecture=text(enum={'x86', 'x64', 'arm', 'arm64', 'neutral'}),
                     InstallerUrl=text(URL, hi=2048), InstallerSha256=text(SHA256)),
                required=('Architecture', 'InstallerUrl', 'InstallerSha256'))
schemas = {
    'VESK.PLX.yaml': ('version', obj({
        'PackageIdentifier': text(ID, hi=128), 'PackageVersion': text(VERSION, hi=128),
        'DefaultLocale': text(LOCALE, hi=20), 'ManifestType': text(const='version'),
        'ManifestVersion': text(MANIFEST_VERSION)},
        required=('PackageIdentifier', 'PackageVersion', 'DefaultLocale', 'ManifestType', 'ManifestVersion'))),
    'VESK.PLX.installer.yaml': ('installer', obj(dict(
        common, PackageIdentifier=text(ID, hi=128), PackageVersion=text(VERSION, hi=128),
        Installers=lambda v: 'not 1 to 1024 installers' if not isinstance(v, list) or not 1 <= len(v) <= 1024
        else array(installer, unique=False)(v),
        ManifestType=text(const='installer'), ManifestVersion=text(MANIFEST_VERSION)),
        required=('PackageIdentifier', 'PackageVersion', 'Installers', 'ManifestType', 'ManifestVersion'))),
    'VESK.PLX.locale.en-US.yaml': ('defaultLocale', obj({
        'PackageIdentifier': text(ID, hi=128), 'PackageVersion': text(VERSION, hi=128),
        'PackageLocale': text(LOCALE, hi=20), 'Publisher': text(lo=2, hi=256), 'PackageName': text(lo=2, hi=256),
        'Moniker': text(lo=1, hi=40), 'License': text(lo=3, hi=512), 'Copyright': text(lo=3, hi=512),
        'ShortDescription': text(lo=3, hi=256), 'Description': text(lo=3, hi=10000),
        'Tags': array(text(lo=1, hi=40), hi=16), 'LicenseUrl': text(URL, hi=2048),
        'PackageUrl': text(URL, hi=2048), 'PublisherUrl': text(URL, hi=2048),
        'ManifestType': text(const='defaultLocale'), 'ManifestVersion': text(MANIFEST_VERSION)},
        required=('PackageIdentifier', 'PackageVersion', 'PackageLocale', 'Publisher', 'PackageName', 'License',
                  'ShortDescription', 'ManifestType', 'ManifestVersion'))),
}

folder = os.path.join(dist, 'winget')
found = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
report(found == sorted(schemas), 'the manifest has its three files (%s)' % ', '.join(found))
docs = {}
for name, (kind, check) in sorted(schemas.items()):
    try:
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            docs[name] = yaml.safe_load(f)
    except (OSError, yaml.YAMLError) as e:
        report(False, '%s reads as YAML (%s)' % (name, e))
        continue
    why = check(docs[name])
    report(why is None, '%s follows the %s schema%s' % (name, kind, ': ' + why if why else ''))
    schema_dir = os.environ.get('PLX_WINGET_SCHEMAS')
    if schema_dir:
        import jsonschema
        with open(os.path.join(schema_dir, 'manifest.%s.1.10.0.json' % kind), encoding='utf-8') as f:
            errors = [e.message for e in jsonschema.Draft7Validator(json.load(f)).iter_errors(docs[name])]
        report(not errors, '%s is valid under winget\'s own schema file%s' % (name, ': ' + '; '.join(errors)
                                                                              if errors else ''))
if len(docs) == len(schemas):
    ver, inst, loc = (docs[n] for n in ('VESK.PLX.yaml', 'VESK.PLX.installer.yaml', 'VESK.PLX.locale.en-US.yaml'))
    report({d['PackageIdentifier'] for d in docs.values()} == {'VESK.PLX'}, 'all three name VESK.PLX')
    report({str(d['PackageVersion']) for d in docs.values()} == {version}, 'and version ' + version)
    report(len({d['ManifestVersion'] for d in docs.values()}) == 1, 'and one manifest version')
    report(ver['DefaultLocale'] == loc['PackageLocale'], 'the default locale is the locale file\'s')
    setup = os.path.join(dist, 'PLX-%s-setup.exe' % version)
    with open(setup, 'rb') as f:
        sha = hashlib.sha256(f.read()).hexdigest()
    installers = {i.get('Scope'): i for i in inst['Installers']}
    report(sorted(installers) == ['machine', 'user'], 'one installer for each scope')
    report(all(i['InstallerSha256'].lower() == sha for i in inst['Installers']),
           'each names the SHA-256 of the setup the build made')
    report(all(i['InstallerUrl'].endswith('/PLX-%s-setup.exe' % version) for i in inst['Installers']),
           'and its file name')
    report(inst['InstallerSwitches'].get('Silent') == '/S' and inst['InstallerSwitches'].get('SilentWithProgress') == '/S',
           'silent is /S')
    report(installers.get('machine', {}).get('InstallerSwitches', {}).get('Custom') == '/ALLUSERS' and
           installers.get('user', {}).get('InstallerSwitches', {}).get('Custom') == '/CURRENTUSER',
           'for everyone /ALLUSERS, only for me /CURRENTUSER')
    codes = {c['InstallerReturnCode']: c['ReturnResponse'] for c in inst.get('ExpectedReturnCodes', [])}
    report(codes.get(3010) == 'rebootRequiredToFinish', '3010 means a restart finishes the install')
    names = {s: [e.get('DisplayName') for e in i.get('AppsAndFeaturesEntries', [])] for s, i in installers.items()}
    report(names == {'machine': ['PLX screen saver (for everyone)'], 'user': ['PLX screen saver (only for me)']},
           'each scope names its entry in Apps as the installer writes it')
print('winget_manifest: %d failed' % failed)
sys.exit(1 if failed else 0)
