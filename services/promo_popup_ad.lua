_promo_AdDialog({
-- {closebox.begin}
  _promo_AdCloseButton(<closebox.x>, <closebox.y>, 'closebox.label', '<closebox.up>',
    '<closebox.down>'),
-- {closebox.end}
-- {close.begin}
  _promo_AdCloseButton(<close.x>, <close.y>, 'close.label', '<close.up>', '<close.down>'),
-- {close.end}
-- {appstore.begin}
  _promo_Button{
    name = 'appstore', x = _promo_Scale(<appstore.x>), y = _promo_Scale(<appstore.y>),
    label = 'appstore.label', graphics = { '<appstore.up>', '<appstore.down>' },
    command = function()
      _promo_SubmitMetrics('Click_Upsell')
      AdvertisementButton_appstore('<appstore.id>')
      PopModal('advertisement')
    end,
  },
-- {appstore.end}
}, {
-- {moregamesiga.begin}
  MoreGamesWidgetIGA{},
-- {moregamesiga.end}
})
_promo_SubmitMetrics('View_Upsell')
RGACloseKeyboard()
