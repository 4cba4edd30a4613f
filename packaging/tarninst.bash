# bash completion for tarninst: options, drive letters, medium settings and values,
# and file names for media, key scripts and screen files.

_tarninst_options() {
  local letter
  for letter in {A..Z}; do echo "-$letter"; done
  # The long options come from --help, so that the list follows the program.
  "${1:-tarninst}" --help 2>/dev/null | grep -oE -- '(^|[ ,])--[a-z][a-z-]*' | tr -d ' ,' | sort -u
}

_tarninst() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local key=$prev
  # Bash splits words at '=' and ':': "--charset=a" arrives as "--charset" "=" "a".
  if [[ $cur == "=" ]]; then
    cur="" key=$prev
  elif [[ $prev == "=" ]]; then
    key=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()

  case $key in
    --floppies) COMPREPLY=($(compgen -W "1 2" -- "$cur")); return ;;
    --dos) COMPREPLY=($(compgen -W "2 3" -- "$cur")); return ;;
    --display) COMPREPLY=($(compgen -W "color mono cga" -- "$cur")); return ;;
    --mode) COMPREPLY=($(compgen -W "0 1 2 3 7" -- "$cur")); return ;;
    --charset) COMPREPLY=($(compgen -W "utf8 acs ascii" -- "$cur")); return ;;
    --picture) COMPREPLY=($(compgen -W "adapter plain" -- "$cur")); return ;;
    --mono-colour) COMPREPLY=($(compgen -W "green amber white" -- "$cur")); return ;;
    --screen-scale) COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur")); return ;;
    --status-line) COMPREPLY=($(compgen -W "auto on off" -- "$cur")); return ;;
    --screen-format)
      local done=${cur%"${cur##*,}"}
      COMPREPLY=($(compgen -P "$done" -W "txt png html ansi ansi-utf8" -- "${cur##*,}"))
      compopt -o nospace 2>/dev/null || true
      return
      ;;
    --start | --cwd)
      COMPREPLY=($(compgen -W "$(printf '%s: ' {A..Z})" -- "${cur^^}"))
      compopt -o nospace 2>/dev/null || true
      return
      ;;
    --screens) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --keys | --screen | --report | --record-keys | --record | --font)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null || true
      return
      ;;
    --memory | --heap | --key-delay | --clock) return ;;
    *,format) COMPREPLY=($(compgen -W "160K 180K 320K 360K 720K 1.2M 1.44M" -- "$cur")); return ;;
    *,partition) COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur")); return ;;
  esac

  # A medium: a file or directory, then comma-separated settings.
  local opt=$prev
  [[ $prev == "=" ]] && opt=""
  if [[ $opt =~ ^-[A-Z]$ ]]; then
    if [[ $cur == *,* ]]; then
      local path=${cur%,*} settings="label= format= ro new"
      [[ $opt != -[AB] ]] && settings="ro partition= new size="
      COMPREPLY=($(compgen -P "$path," -W "$settings" -- "${cur##*,}"))
      compopt -o nospace 2>/dev/null || true
    else
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null || true
    fi
    return
  fi

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_tarninst_options "${COMP_WORDS[0]}")" -- "$cur"))
  fi
}

complete -F _tarninst tarninst
