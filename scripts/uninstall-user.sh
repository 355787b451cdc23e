#!/usr/bin/env bash
# Removes what scripts/install-user.sh installed for the current user: every file and folder named
# in ~/.local/share/kelo-va/install_manifest.txt (a folder only when it is empty, so anything of
# the user's inside it stays), then the list itself.
#   uninstall-user.sh
set -euo pipefail
: "${HOME:?HOME must be set}"
prefix=$HOME/.local
manifest=$prefix/share/kelo-va/install_manifest.txt
if [[ ! -f $manifest ]]; then
    echo "Kelo VA is not installed for this user (no $manifest)." >&2
    exit 1
fi

# Only paths inside the places the install writes to are touched.
inside() {
    local root
    for root in "$prefix" "$HOME/.lv2" "$HOME/.clap" "$HOME/.vst3"; do
        [[ $1 == "$root" || $1 == "$root"/* ]] && return 0
    done
    return 1
}

mapfile -t paths < <(LC_ALL=C sort -r "$manifest")  # a folder's contents before the folder
rm -f -- "$manifest"
for path in "${paths[@]}"; do
    inside "$path" || continue
    if [[ -L $path || -f $path ]]; then rm -f -- "$path"; fi
done
for path in "${paths[@]}"; do
    inside "$path" || continue
    if [[ -d $path && ! -L $path ]]; then rmdir --ignore-fail-on-non-empty -- "$path"; fi
done

if command -v update-desktop-database >/dev/null && [[ -d $prefix/share/applications ]]; then
    update-desktop-database -q "$prefix/share/applications" || true
fi
echo "Kelo VA removed."
