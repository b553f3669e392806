# shellcheck shell=sh
# The RPM's %post and %postun: Fedora's xscreensaver lists the hacks of hacks.conf.d once
# update-xscreensaver-hacks has merged them; elsewhere there is nothing to do.
if [ -x /usr/sbin/update-xscreensaver-hacks ]; then
  /usr/sbin/update-xscreensaver-hacks || :
fi
